#!/usr/bin/env bash
# Takes docs/screenshot.png: Pelvaro under Xvfb against the bundled test
# server, showing the ZVEI page after a short scripted session.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh xvfb xauth xdotool imagemagick
build_dir=$(realpath "${PELVARO_BUILD_DIR:-build}")
port=${PELVARO_SCREENSHOT_PORT:-19333}
out=${1:-docs/screenshot.png}

NO_AT_BRIDGE=1 bash scripts/with-own-display.sh -s "-screen 0 800x600x24" bash -c '
  set -euo pipefail
  build_dir=$1 port=$2 out=$3
  "$build_dir/brenvad-testserver" --port "$port" --script docs/screenshot-scenario.txt >/dev/null &
  server=$!
  "$build_dir/pelvaro" 2>/dev/null &
  client=$!
  trap "kill $client $server 2>/dev/null || true" EXIT
  answer() {  # waits for the prompt, then types the answer
    for _ in $(seq 50); do xdotool search --name "^Connect \.\.\.$" >/dev/null 2>&1 && break; sleep 0.1; done
    sleep 0.3
    xdotool key ctrl+a && xdotool type "$1" && xdotool key Return
    sleep 0.3
  }
  answer 127.0.0.1
  answer "$port"
  for _ in $(seq 50); do wid=$(xdotool search --name "^brenvad Pelvaro$" 2>/dev/null | head -1) && [ -n "$wid" ] && break; sleep 0.1; done
  sleep 1
  # The ZVEI tab stands right of "Communicate".
  xdotool mousemove --window "$wid" 155 18 click 1
  sleep 0.5
  import -window "$wid" "$out"
' _ "$build_dir" "$port" "$out"
echo "wrote $out"
