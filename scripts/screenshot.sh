#!/usr/bin/env bash
# Takes the README's pictures of the ZVEI page after a short scripted session
# with the bundled test server, each on a virtual display (Xvfb) of its own:
#   screenshot.png              Debian at the default text size
#   screenshot-150.png          Debian with text half again as large
#   screenshot-windows-150.png  the Windows build under Wine at 150 %
#   bash scripts/screenshot.sh [DIR]   writes them into DIR (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

bash scripts/install-deps.sh display screenshot wine
bash scripts/build.sh
bash scripts/build-windows.sh >/dev/null
build_dir=$(realpath "${PELVARO_BUILD_DIR:-build}")
windows_dir=$(realpath "${PELVARO_WINDOWS_BUILD_DIR:-build-windows}")
mkdir -p "${1:-docs}"
out_dir=$(realpath "${1:-docs}")
scenario=$(realpath docs/screenshot-scenario.txt)

# Runs inside the display: the test server ($1, a command line) plays the
# scenario, the client ($2) is started and its prompts answered, then the
# ZVEI tab, right of "Communicate" at the place $4 ("X Y"), is clicked and the
# window saved as $3.
take='
  set -euo pipefail
  . scripts/lib.sh
  server=$1 client=$2 out=$3 tab=$4
  log=$(mktemp)
  $server --port 0 --script "$SCENARIO" >"$log" 2>&1 &
  server_pid=$!
  $client >/dev/null 2>&1 &
  client_pid=$!
  trap "kill $client_pid $server_pid 2>/dev/null || true; rm -f $log" EXIT
  port=$(listening_port "$log" 120)
  answered=
  for answer in 127.0.0.1 "$port"; do
    prompt=$(wait_for_prompt 120 "$client_pid" "$answered")
    answer_prompt "$prompt" "$answer"
    answered=$prompt
  done
  wid=$(wait_for_main_window 120 "$client_pid")
  until grep -q "client .* connected" "$log"; do sleep 0.2; done
  # The scenario takes under a second; the pages fill meanwhile.
  sleep 2
  xdotool mousemove --window "$wid" $tab click 1
  sleep 1
  import -window "$wid" "$out"
  echo "wrote $out"
'
export SCENARIO=$scenario NO_AT_BRIDGE=1

for shot in "1 screenshot.png 155 18" "1.5 screenshot-150.png 232 27"; do
  read -r scale name tab_x tab_y <<<"$shot"
  GDK_DPI_SCALE=$scale timeout 120 bash scripts/with-own-display.sh -s "-screen 0 1024x768x24" \
    bash -c "$take" _ "$build_dir/brenvad-testserver" "$build_dir/pelvaro" "$out_dir/$name" "$tab_x $tab_y"
done

# Wine in a prefix of its own at 150 % (LogPixels 144), unrandomised for the
# reason scripts/test-windows.sh gives.
wine_work=$(mktemp -d /tmp/pelvaro-screenshot.XXXXXX)
use_own_wine_prefix "$wine_work"
trap 'stop_wine_prefix; rm -rf "$wine_work"' EXIT
timeout 300 bash scripts/with-own-display.sh -s "-screen 0 1024x768x24" setarch -R bash -c '
  . scripts/lib.sh
  start_wine_prefix
  wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
  timeout 120 wineserver -w
  bash -c "$1" _ "wine $2/brenvad-testserver.exe" "wine $2/pelvaro.exe" "$3" "160 16"
' _ "$take" "$windows_dir" "$out_dir/screenshot-windows-150.png"
