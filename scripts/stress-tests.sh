#!/usr/bin/env bash
# Runs the plain build's test suite N times (default 50) with PELVARO_JOBS
# parallel jobs (default: one a processor), every second run with stress-ng
# keeping all processors busy alongside, and prints how many runs failed and which tests.
#   bash scripts/stress-tests.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
runs=${1:-50}

bash scripts/install-deps.sh stress display
# The test preset tests the preset's own directory, so the build goes there.
PELVARO_BUILD_DIR= bash scripts/build.sh
build_dir=build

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
  if ((run % 2 == 0)); then
    stress-ng --cpu "$(nproc)" --timeout 1h --quiet &
    load=$!
    busy=" (CPU busy)"
  fi
  log=$logs/run-$run.txt
  if ctest --preset default --no-tests=error -j "$(pelvaro_jobs)" >"$log" 2>&1; then
    echo "run $run of $runs$busy: passed"
    rm "$log"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run of $runs$busy: FAILED"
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
