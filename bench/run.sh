#!/usr/bin/env bash
# Builds and runs the benchmarks: the burst, latency, memory and idle figures
# of the real window (on an X server of its own) beside the floor probe, then
# the pure functions of the receiving path. Arguments go to burst_bench
# (--lines N, --runs R).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh display bench
bash scripts/build.sh
build_dir=${PELVARO_BUILD_DIR:-build}
export NO_AT_BRIDGE=1
"$build_dir/bench/burst_bench" "$@"
"$build_dir/bench/protocol_bench"
