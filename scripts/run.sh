#!/usr/bin/env bash
# Builds Pelvaro and the bundled test server, starts the server in the
# background (on 127.0.0.1:9333 unless the arguments say otherwise), starts
# Pelvaro, and stops the server when Pelvaro exits. Arguments go to the test
# server (see its --help).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: Pelvaro is a desktop program. Start it from a desktop session." >&2
  exit 1
fi

# The two programs alone: the tests and benchmarks are not needed to run them.
PELVARO_BUILD_TARGETS="pelvaro brenvad-testserver" bash scripts/build.sh
build_dir=${PELVARO_BUILD_DIR:-build}

exec 3< <(exec "$build_dir/brenvad-testserver" --port 9333 "$@" 2>&1)
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

# The server's first line says where it listens, or why it does not.
first=
IFS= read -r first <&3 || true
if address=$(listening_address "$first"); then
  echo "$first"
  echo "Pelvaro asks for the server's address and port: enter ${address% *} and ${address#* }."
  cat <&3 &
else
  { echo "$first"; cat <&3; } >&2
  status=0
  wait "$server" || status=$?
  [ "$status" -eq 0 ] && exit 0  # --help or --version
  echo "The test server did not start (see above); Pelvaro starts all the same." >&2
fi

"$build_dir/pelvaro"
