#!/usr/bin/env bash
# Checks the Windows artefacts in build-windows/ (or $PELVARO_WINDOWS_BUILD_DIR)
# under Wine on its own virtual display, in a Wine prefix of its own:
#   - the installer installs silently (/S) into Program Files with its Start
#     menu entries and uninstaller;
#   - the installed pelvaro.exe starts and shows its first prompt, and the
#     installed brenvad-testserver.exe serves it once the prompts are answered;
#   - the uninstaller, run silently, leaves no file, menu entry or registry key.
# PELVARO_KEEP_PREFIX=1 keeps the Wine prefix in /tmp for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${PELVARO_WINDOWS_BUILD_DIR:-build-windows}")

bash scripts/install-deps.sh wine wine64 xvfb xauth xdotool

if [ -z "${PELVARO_CHECK_DISPLAY:-}" ]; then
  # Unrandomised, for the reason test-windows.sh gives: a rare start failure.
  exec bash scripts/with-own-display.sh -s "-screen 0 1024x768x24" \
    setarch -R env PELVARO_CHECK_DISPLAY=1 bash "$0" "$@"
fi

installer=$(ls -t "$build_dir"/Pelvaro-*-win64.exe | head -n 1)
work=$(mktemp -d /tmp/pelvaro-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko, so that nothing is downloaded; no menu builder, so that
# the Start menu entries do not become desktop entries of this machine.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
server_pid=

cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [ -n "${PELVARO_KEEP_PREFIX:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-windows: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  timeout "$seconds" bash -c "until $*; do sleep 0.2; done"
}

pelvaro_traces() {
  grep -il pelvaro "$WINEPREFIX"/*.reg || true
  find "$WINEPREFIX/drive_c" -iname '*pelvaro*' -o -iname '*brenvad*'
}

echo "Wine prefix in $WINEPREFIX"
timeout 300 wineboot -i
timeout 120 wineserver -w
[ -z "$(pelvaro_traces)" ] || fail "a fresh prefix already knows Pelvaro"

echo "Installing $(basename "$installer") silently"
timeout 300 wine "$installer" /S
timeout 120 wineserver -w
install_dir="$WINEPREFIX/drive_c/Program Files/Pelvaro"
menu_dir="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelvaro"
for file in "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe" "$install_dir/Uninstall.exe" \
            "$menu_dir/Pelvaro.lnk" "$menu_dir/Brenvad test server.lnk" "$menu_dir/Uninstall.lnk"; do
  [ -e "$file" ] || fail "not installed: ${file#$WINEPREFIX/}"
done
grep -q 'CurrentVersion\\\\Uninstall\\\\Pelvaro\]' "$WINEPREFIX/system.reg" || fail "no uninstaller registered"
echo "Installed: $(cd "$install_dir" && ls | tr '\n' ' ')"

server_log=$work/server.log
wine "$install_dir/brenvad-testserver.exe" --port 0 >"$server_log" 2>&1 &
server_pid=$!
wait_for 120 "grep -q 'listening on 127.0.0.1:[0-9]* ' '$server_log'" || fail "test server did not start: $(cat "$server_log")"
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$server_log")

wine "$install_dir/pelvaro.exe" >"$work/pelvaro.log" 2>&1 &
# Both prompts carry the same caption; the first window found is the address prompt.
prompt=$(timeout 120 xdotool search --sync --onlyvisible --name '^Connect \.\.\.$' | head -n 1) ||
  fail "pelvaro.exe showed no prompt: $(cat "$work/pelvaro.log")"
echo "pelvaro.exe shows its first prompt"
xdotool windowfocus --sync "$prompt" key --delay 60 Return
wait_for 60 "xdotool search --onlyvisible --name '^Connect \.\.\.$' | grep -qv '^$prompt\$'" ||
  fail "pelvaro.exe showed no port prompt"
second=$(xdotool search --onlyvisible --name '^Connect \.\.\.$' | grep -v "^$prompt\$" | head -n 1)
xdotool windowfocus --sync "$second" key --delay 60 ctrl+a type --delay 60 "$port"
xdotool key --delay 60 Return
wait_for 60 "grep -q 'client 127.0.0.1:[0-9]* connected' '$server_log'" ||
  fail "pelvaro.exe did not connect: $(cat "$server_log")"
echo "pelvaro.exe connected to brenvad-testserver.exe"

kill "$server_pid"
server_pid=
wineserver -k
timeout 120 wineserver -w

echo "Uninstalling silently"
timeout 300 wine "$install_dir/Uninstall.exe" /S
timeout 120 wineserver -w
# The uninstaller runs from a copy in the temporary folder; wait for it too.
wait_for 60 "[ ! -e '$install_dir' ]" || fail "left behind: $(find "$install_dir")"
traces=$(pelvaro_traces)
[ -z "$traces" ] || fail "left behind: $traces $(grep -i -A2 pelvaro "$WINEPREFIX"/*.reg)"
echo "Uninstalled without a trace"
