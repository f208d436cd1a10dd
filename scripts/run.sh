#!/usr/bin/env bash
# Builds Pelvaro and the bundled test server, starts the server on
# 127.0.0.1:9333 in the background, starts Pelvaro, and stops the server when
# Pelvaro exits. Arguments go to the test server (see its --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
build_dir=${PELVARO_BUILD_DIR:-build}

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: Pelvaro is a desktop program. Start it from a desktop session." >&2
  exit 1
fi

"$build_dir/brenvad-testserver" --port 9333 "$@" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
sleep 0.3
if ! kill -0 "$server" 2>/dev/null; then
  echo "The test server did not start (see above); Pelvaro starts all the same." >&2
fi

"$build_dir/pelvaro"
