#!/usr/bin/env bash
# The real window under a burst of alarm lines from a loopback server,
# the Debian build and the Windows build under Wine in one run, each burst
# shown on the Communicate page with a click on the ZVEI tab at its first
# block: how long the burst took to show, the longest gap between the ticks
# of a 10 ms timer meanwhile, and how long the click took to switch the page.
#   bench/flood.sh [ROUNDS [LINES]]   (default 3 rounds, the two taking
#   turns, of 20,000 lines)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
rounds=${1:-3}
export PELVARO_FLOOD_LINES=${2:-20000}
windows_dir=${PELVARO_WINDOWS_TESTS_DIR:-build-windows-tests}

bash scripts/install-deps.sh display
PELVARO_BUILD_TARGETS=pelvaro_window_tests bash scripts/build.sh >/dev/null
bash scripts/install-deps.sh common windows windows-tests wine display
build_windows_tests "$windows_dir" pelvaro_window_tests >/dev/null

work=$(mktemp -d /tmp/pelvaro-flood-bench.XXXXXX)
use_own_wine_prefix "$work"
mkdir "$WINEPREFIX"
trap 'stop_wine_prefix; rm -rf "$work"' EXIT

run_both='
  . scripts/lib.sh
  wineserver -p
  start_wine_prefix
  filter=--gtest_filter=FloodTest.DISABLED_Burst
  for round in $(seq "$2"); do
    NO_AT_BRIDGE=1 build/tests/pelvaro_window_tests "$filter" --gtest_also_run_disabled_tests |
      sed -n "s/^flood of/Debian: flood of/p"
    wine "$1/tests/pelvaro_window_tests.exe" "$filter" --gtest_also_run_disabled_tests </dev/null 2>/dev/null |
      tr -d "\r" | sed -n "s/^flood of/Wine:   flood of/p"
  done
'
bash scripts/with-own-display.sh -s "-screen 0 1280x1024x24" \
  setarch -R bash -c "$run_both" run_both "$windows_dir" "$rounds"
