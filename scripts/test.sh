#!/usr/bin/env bash
# Builds Pelvaro and runs the whole test suite: the plain build, the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, a short run of
# each fuzz target, then the same suite cross-built for Windows and run under
# Wine. Each build and each suite is a stage whose time is shown.
#   PELVARO_QUICK=1 bash scripts/test.sh   runs the plain build's suite only
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

# The plain build's suite needs these alone; each window test process starts
# an X server of its own.
bash scripts/install-deps.sh common debian test-build test-run display
work=$(mktemp -d)
wxmsw=
trap '[ -z "$wxmsw" ] || kill -- "-$wxmsw" 2>/dev/null || true; rm -rf "$work"' EXIT
if [ -z "${PELVARO_QUICK:-}" ]; then
  # Every package of the later stages is installed here, before the
  # background build starts, so that only one of them ever waits for apt.
  bash scripts/install-deps.sh windows windows-tests wine fuzz
  # wxMSW, which the Windows suite needs, is built in the background when it
  # is not cached yet (the longest build of a cold machine), at the lowest
  # priority, so that it takes only what the Debian builds and suites leave:
  # a processor is mostly idle while a test waits. It is waited for before
  # the Windows suite. A process group of its own (job control on while it
  # starts), so that the whole build ends with it on a failure; but the same
  # session, for the scheduler weighs the priorities of one session's
  # processes against each other only, and shares the processors equally
  # between sessions.
  set -m
  nice -n 19 bash scripts/build-windows.sh --wx-only >"$work/wxmsw.log" 2>&1 </dev/null &
  wxmsw=$!
  set +m
fi

# The test presets hold the environment that the suites need, and test the
# preset's own directory whatever else CTest is told, so the suites are built
# there too; a run that finds no tests fails.
mapfile -t parallel < <(ctest_parallel_options "$work")
build_and_test() {
  stage env PELVARO_BUILD_DIR= PELVARO_PRESET="$1" bash scripts/build.sh
  stage ctest --preset "$1" --no-tests=error "${parallel[@]}"
}

echo "== plain build"
build_and_test default
[ -n "${PELVARO_QUICK:-}" ] && exit 0

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
build_and_test sanitize

echo "== fuzzing, briefly"
stage bash scripts/fuzz.sh "${PELVARO_FUZZ_SECONDS:-15}"

echo "== Windows, under Wine"
status=0
wait "$wxmsw" || status=$?
wxmsw=
cat "$work/wxmsw.log"
[ "$status" -eq 0 ] || fail "building wxMSW failed"
stage bash scripts/test-windows.sh
