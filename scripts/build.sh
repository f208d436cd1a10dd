#!/usr/bin/env bash
# Configures and builds into build/ (or $PELVARO_BUILD_DIR) with the packages it needs;
# PELVARO_BUILD_TARGETS names targets to build instead of all, PELVARO_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh common debian test-build
build_dir=${PELVARO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${PELVARO_BUILD_TYPE:-RelWithDebInfo} ${PELVARO_CMAKE_ARGS:-}
# shellcheck disable=SC2086 # target names are words of their own
cmake --build "$build_dir" -j "${PELVARO_JOBS:-$(nproc)}" ${PELVARO_BUILD_TARGETS:+--target $PELVARO_BUILD_TARGETS}
