#!/usr/bin/env bash
# Builds Pelvaro and runs the whole test suite: the plain build, the same
# suite cross-built for Windows and run under Wine, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target.
#   PELVARO_QUICK=1 bash scripts/test.sh   runs the plain build's suite only
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

# Each window test process starts an X server of its own.
bash scripts/install-deps.sh test-run display

# The test presets hold the environment that the suites need, and test the
# preset's own directory whatever else CTest is told, so the suites are built
# there too; a run that finds no tests fails.
echo "== plain build"
PELVARO_BUILD_DIR= bash scripts/build.sh
ctest --preset default --no-tests=error -j "$(pelvaro_jobs)"
[ -n "${PELVARO_QUICK:-}" ] && exit 0

echo "== Windows, under Wine"
bash scripts/test-windows.sh

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
PELVARO_BUILD_DIR= PELVARO_PRESET=sanitize bash scripts/build.sh
ctest --preset sanitize --no-tests=error -j "$(pelvaro_jobs)"

echo "== fuzzing, briefly"
bash scripts/fuzz.sh "${PELVARO_FUZZ_SECONDS:-15}"
