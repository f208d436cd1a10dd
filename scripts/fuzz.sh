#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) into build-fuzz/
# and runs them side by side, each for SECONDS (default 20) on a copy of its
# seed corpus; each one's summary is shown once all have ended.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
seconds=${1:-20}

bash scripts/install-deps.sh common debian fuzz
cmake --preset fuzz
cmake --build --preset fuzz -j "$(pelvaro_jobs)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the target NAME on its corpus, its output into NAME.log, what it found
# into NAME/artifacts/.
fuzz() {
  local name=$1
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  cp tests/fuzz/corpus/"$name"/* "$work/$name/corpus/"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/tests/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
    -dict=tests/fuzz/protocol.dict -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" \
    </dev/null >"$work/$name.log" 2>&1
}

mapfile -t targets <build-fuzz/tests/fuzz/targets.txt
pids=()
for name in "${targets[@]}"; do
  fuzz "$name" &
  pids+=($!)
done
faulty=()
for index in "${!targets[@]}"; do
  name=${targets[index]}
  status=0
  wait "${pids[index]}" || status=$?
  echo "== $name for ${seconds}s"
  tail -n 4 "$work/$name.log"
  if [ -n "$(ls -A "$work/$name/artifacts")" ]; then
    echo "$name found a fault; inputs:" >&2
    for artifact in "$work/$name/artifacts"/*; do
      echo "$(basename "$artifact"):" >&2
      od -c "$artifact" | head -n 8 >&2
    done
    faulty+=("$name")
  elif [ "$status" -ne 0 ]; then
    echo "$name ended with exit code $status:" >&2
    tail -n 20 "$work/$name.log" >&2
    faulty+=("$name")
  fi
done
[ ${#faulty[@]} -eq 0 ] || fail "faults found by: ${faulty[*]}"
