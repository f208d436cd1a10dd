#!/usr/bin/env bash
# Cross-builds the test suite for 64-bit Windows into build-windows-tests/ and
# runs it under Wine: the unit tests, the window tests against loopback
# servers of their own, and the end-to-end tests against the test server
# program. One Wine prefix and one X server (Xvfb) serve the whole run; CTest
# prints the summary, and a failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build_dir=${PELVARO_WINDOWS_TESTS_DIR:-build-windows-tests}

bash scripts/install-deps.sh common windows windows-tests wine display
build_windows_tests "$build_dir"

work=$(mktemp -d /tmp/pelvaro-wine-tests.XXXXXX)
use_own_wine_prefix "$work"
mkdir "$WINEPREFIX"
trap 'stop_wine_prefix; rm -rf "$work"' EXIT
# The preset when the suite is in the preset's own folder; CTest given another
# tree with the preset finds no tests there. A run that finds none fails.
if [ "$build_dir" = build-windows-tests ]; then
  suite=(--preset windows-tests)
else
  suite=(--test-dir "$build_dir" --output-on-failure)
fi
mapfile -t parallel < <(ctest_parallel_options "$work")

# Inside the X server: Wine's own processes (its server, services and the
# desktop) start once, detached from the output CTest reads, so that each
# test process finds the prefix ready and ends alone.
run_under_wine='
  . scripts/lib.sh
  wineserver -p
  start_wine_prefix
  tests=$1
  shift
  timeout 60 wine "$tests/tests/pelvaro_window_tests.exe" --gtest_filter=- >/dev/null 2>&1 </dev/null
  status=0
  ctest "$@" --no-tests=error || status=1
  # The layout again at 150 % and 200 %: Wine takes the display scaling from
  # the registry as each program starts.
  for dpi in 144 192; do
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1 </dev/null
    PELVARO_TEST_SCALE=$(awk "BEGIN { print $dpi / 96 }") \
      ctest "$@" --no-tests=error -R "^ScalingTest\\." || status=1
  done
  exit $status
'
# Without address space randomisation (setarch -R), which the processes
# started from here inherit: Debian's Wine has no preloader, its loader sits
# at a fixed address and the kernel puts the loader's heap anywhere in the GiB
# above it. About once in a few thousand starts that heap covers the page Wine
# must map at 0x7ffe0000, and the process ends at once with "failed to map the
# shared user data" and exit code 1. Unrandomised, the heap starts right after
# the loader, 48 MiB below that page.
bash scripts/with-own-display.sh -s "-screen 0 1280x1024x24" \
  setarch -R bash -c "$run_under_wine" run_under_wine "$build_dir" "${suite[@]}" "${parallel[@]}"
