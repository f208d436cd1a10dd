#!/usr/bin/env bash
# The real window under a flood of alarm lines from a loopback server, the
# Debian build and the Windows build under Wine in one run, each flood shown
# on the Communicate page with a click on the ZVEI tab at its first block,
# and ended by a line for the Log: how long the flood took to show, the
# longest gap between the ticks of a 10 ms timer meanwhile, over the whole
# flood and from the first tick that found a view cut, and how long the
# click took to switch the page.
#   bench/flood.sh [ROUNDS [LINES [DIVISOR]]]   (default 3 rounds, the two
#   taking turns, of 20,000 lines, with every view limit divided by DIVISOR,
#   default 1: 300,000 lines at a tenth of the limits fill and cut every
#   alarm view, 2,000,000 at full limits do)
# With PELVARO_FLOOD_BEFORE set to another tree of the project, whose build/
# and build-windows-tests/ hold the builds before a change, those take turns
# with this tree's, round by round, marked "before".
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
rounds=${1:-3}
export PELVARO_FLOOD_LINES=${2:-20000}
export PELVARO_FLOOD_LIMITS_DIVIDED_BY=${3:-1}
build_dir=${PELVARO_BUILD_DIR:-build}
windows_dir=${PELVARO_WINDOWS_TESTS_DIR:-build-windows-tests}
before=${PELVARO_FLOOD_BEFORE:-}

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
  # One build of each system: the Debian one in $1, the Windows one in $2, marked $3.
  flood() {
    NO_AT_BRIDGE=1 "$1/tests/pelvaro_window_tests" "$filter" --gtest_also_run_disabled_tests |
      sed -n "s/^flood of/Debian$3: flood of/p"
    wine "$2/tests/pelvaro_window_tests.exe" "$filter" --gtest_also_run_disabled_tests </dev/null 2>/dev/null |
      tr -d "\r" | sed -n "s/^flood of/Wine$3:   flood of/p"
  }
  for round in $(seq "$4"); do
    echo "round $round, load $(cut -d" " -f1-3 /proc/loadavg)"
    if [ -n "$5" ] && [ $((round % 2)) -eq 0 ]; then
      flood "$5/build" "$5/build-windows-tests" " before"
    fi
    flood "$1" "$2" ""
    if [ -n "$5" ] && [ $((round % 2)) -eq 1 ]; then
      flood "$5/build" "$5/build-windows-tests" " before"
    fi
  done
'
bash scripts/with-own-display.sh -s "-screen 0 1280x1024x24" \
  setarch -R bash -c "$run_both" run_both "$build_dir" "$windows_dir" "" "$rounds" "$before"
