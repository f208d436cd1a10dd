#!/usr/bin/env bash
# Runs PROGRAM (pelvaro) with the screen reader Orca on an X server, a session
# bus and an accessibility bus of its own, and checks what Orca says in the
# scenario SCENARIO (see screen_reader_speech.py). Exits 77, saying why, where
# Orca, its speech server or what the scenario needs is not installed.
#   bash tests/screen_reader_speech.sh PROGRAM SCENARIO
set -euo pipefail
here=$(dirname "$0")
program=$(realpath "$1")
scenario=$2
for needed in orca speech-dispatcher /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$needed" >/dev/null; then
    echo "skipped: $needed is not installed (scripts/install-deps.sh test-run installs it)"
    exit 77
  fi
done
# Orca refuses to start beside another Orca of the same user, which it looks
# for among all processes: each run gets a process namespace of its own,
# which also ends everything it started when it ends.
namespace=(unshare --pid --fork --mount-proc --kill-child)
if [ "$(id -u)" -ne 0 ]; then
  namespace=(unshare --map-root-user --pid --fork --mount-proc --kill-child)
fi
if ! "${namespace[@]}" true 2>/dev/null; then
  echo "skipped: no process namespace of its own (unshare), and Orca runs only once a user without one"
  exit 77
fi
unset NO_AT_BRIDGE
exec timeout 170 "${namespace[@]}" bash "$here/../scripts/with-own-display.sh" dbus-run-session -- \
  /usr/bin/python3 "$here/screen_reader_speech.py" "$program" "$scenario" "$(realpath "$here/../scripts/lib.sh")"
