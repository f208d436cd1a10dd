#!/usr/bin/env bash
# Configures and builds with a preset of CMakePresets.json, PELVARO_PRESET
# (default: default, into build/), with the packages it needs;
# PELVARO_BUILD_DIR builds elsewhere instead of the preset's own directory,
# PELVARO_BUILD_TARGETS names targets to build instead of all, PELVARO_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

bash scripts/install-deps.sh common debian test-build
preset=${PELVARO_PRESET:-default}
if [ -n "${PELVARO_BUILD_DIR:-}" ]; then
  cmake --preset "$preset" -B "$PELVARO_BUILD_DIR"
  build=("$PELVARO_BUILD_DIR")
else
  cmake --preset "$preset"
  build=(--preset "$preset")
fi
# shellcheck disable=SC2086 # target names are words of their own
cmake --build "${build[@]}" -j "$(pelvaro_jobs)" ${PELVARO_BUILD_TARGETS:+--target $PELVARO_BUILD_TARGETS}
