#!/usr/bin/env bash
# Runs a test preset's suite N times (default 50) as scripts/test.sh runs it
# (PELVARO_JOBS parallel jobs, default one a processor), every second run
# with stress-ng keeping all processors busy alongside (every run with
# PELVARO_STRESS_EVERY_RUN=1), and prints how many runs failed and which tests.
#   bash scripts/stress-tests.sh [N] [PRESET]   PRESET: default or sanitize
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
runs=${1:-50}
preset=${2:-default}
every=2
[ -z "${PELVARO_STRESS_EVERY_RUN:-}" ] || every=1

bash scripts/install-deps.sh stress display
# The test preset tests the preset's own directory, so the build goes there.
PELVARO_BUILD_DIR= PELVARO_PRESET=$preset bash scripts/build.sh
case $preset in
  default) build_dir=build ;;
  sanitize) build_dir=build-asan ;;
  *) fail "no test preset '$preset' here: default or sanitize" ;;
esac
mapfile -t parallel < <(ctest_parallel_options "$PWD/$build_dir")

# The whole output of each failed run is kept here.
logs=$build_dir/stress-failures
rm -rf "$logs"
mkdir -p "$logs"
load=
trap '[ -n "$load" ] && kill "$load" 2>/dev/null' EXIT
failed_runs=0
started=$SECONDS
for ((run = 1; run <= runs; run++)); do
  busy=""
  if ((run % every == 0)); then
    stress-ng --cpu "$(nproc)" --timeout 3h --quiet &
    load=$!
    busy=" (CPU busy)"
  fi
  log=$logs/run-$run.txt
  run_start=$SECONDS
  if ctest --preset "$preset" --no-tests=error "${parallel[@]}" >"$log" 2>&1; then
    echo "run $run of $runs$busy: passed in $((SECONDS - run_start)) s"
    rm "$log"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run of $runs$busy: FAILED in $((SECONDS - run_start)) s"
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' |
      sed -E 's/^[[:space:]]*[0-9]+ - //' | tee -a "$logs/failed-tests.txt" | sed 's/^/  /' || true
    echo "  whole output: $log"
  fi
  if [ -n "$load" ]; then
    kill "$load"
    wait "$load" 2>/dev/null || true
    load=
  fi
done
echo "$failed_runs of $runs runs failed, in $((SECONDS - started)) s"
if [ -s "$logs/failed-tests.txt" ]; then
  echo "failures by test:"
  sort "$logs/failed-tests.txt" | uniq -c | sort -rn
fi
[ "$failed_runs" -eq 0 ]
