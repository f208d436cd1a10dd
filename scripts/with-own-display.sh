#!/usr/bin/env bash
# Runs a command on an X server (Xvfb) of its own, which picks a free display
# number itself, so that parallel runs never share or race for one.
#   with-own-display.sh [-s "Xvfb options"] command [arguments]
set -euo pipefail
xvfb_options="-screen 0 1280x1024x24"
if [ "${1:-}" = -s ]; then
  xvfb_options=$2
  shift 2
fi
fifo_dir=$(mktemp -d /tmp/pelvaro-display.XXXXXX)
mkfifo "$fifo_dir/number"
# shellcheck disable=SC2086 # the options are words of their own
Xvfb -displayfd 3 -nolisten tcp $xvfb_options 3>"$fifo_dir/number" 2>"$fifo_dir/log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
read -r number <"$fifo_dir/number" || true
if [ -z "${number:-}" ]; then
  echo "with-own-display.sh: Xvfb did not start:" >&2
  cat "$fifo_dir/log" >&2
  exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"
