#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) into build-fuzz/
# and runs each for SECONDS (default 20) on a copy of its seed corpus.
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
while read -r name; do
  mkdir -p "$work/$name"
  cp tests/fuzz/corpus/"$name"/* "$work/$name/"
  echo "== $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/tests/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
    -dict=tests/fuzz/protocol.dict -artifact_prefix="$work/" "$work/$name" </dev/null 2>&1 | tail -n 4
  if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "$name found a fault; inputs:" >&2
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
      [ -e "$artifact" ] && od -c "$artifact" | head -n 8 >&2
    done
    exit 1
  fi
done <build-fuzz/tests/fuzz/targets.txt
