#!/usr/bin/env bash
# Starts PROGRAM (pelvaro) on an X server and an accessibility bus of its own,
# accepts its prompts, and reads the names of its views and its tab row
# through AT-SPI, as a screen reader such as Orca does.
#   bash tests/screen_reader_names.sh PROGRAM
set -euo pipefail
here=$(dirname "$0")
program=$(realpath "$1")
inside='
  set -euo pipefail
  program=$1 checker=$2
  . "$3"
  output=$(mktemp)
  "$program" >"$output" 2>&1 &
  app=$!
  trap "kill $app 2>/dev/null || true; rm -f $output" EXIT
  # Each prompt is answered with its default; a lost-connection box may follow.
  answered=
  for _ in address port; do
    prompt=$(wait_for_prompt 60 $app "$answered") || { cat "$output" >&2; exit 1; }
    answer_prompt "$prompt"
    answered=$prompt
  done
  /usr/bin/python3 "$checker" 60 || { cat "$output" >&2; exit 1; }
'
unset NO_AT_BRIDGE
exec timeout 120 bash "$here/../scripts/with-own-display.sh" dbus-run-session -- \
  bash -c "$inside" _ "$program" "$(realpath "$here/screen_reader_names.py")" "$(realpath "$here/../scripts/lib.sh")"
