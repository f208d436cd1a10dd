#!/usr/bin/env bash
# Builds Pelvaro and runs the whole test suite, under Xvfb when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh xvfb xauth
build_dir=${PELVARO_BUILD_DIR:-build}

# The accessibility bridge would only talk to a session bus that test runs lack.
export NO_AT_BRIDGE=1
run=(ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
