#!/usr/bin/env bash
# Builds Pelvaro and runs the whole test suite: the plain build, the same
# suite cross-built for Windows and run under Wine, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target.
#   PELVARO_QUICK=1 bash scripts/test.sh   runs the plain build's suite only
set -euo pipefail
cd "$(dirname "$0")/.."

# Each window test process starts an X server of its own.
bash scripts/install-deps.sh test-run display
# The accessibility bridge would only talk to a session bus that test runs lack.
export NO_AT_BRIDGE=1

run_suite() {
  local build_dir=$1
  shift
  env "$@" ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
}

echo "== plain build"
bash scripts/build.sh
run_suite "${PELVARO_BUILD_DIR:-build}"
[ -n "${PELVARO_QUICK:-}" ] && exit 0

echo "== Windows, under Wine"
bash scripts/test-windows.sh

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
PELVARO_BUILD_DIR=build-asan PELVARO_CMAKE_ARGS="-DPELVARO_SANITIZE=ON -DPELVARO_BUILD_BENCH=OFF" bash scripts/build.sh
run_suite build-asan \
  ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== fuzzing, briefly"
bash scripts/fuzz.sh "${PELVARO_FUZZ_SECONDS:-15}"
