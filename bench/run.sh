#!/usr/bin/env bash
# Builds and runs the benchmarks under Xvfb: the burst, latency, memory and
# idle figures of the real window beside the floor probe, then the pure
# functions of the receiving path. Arguments go to burst_bench
# (--lines N, --runs R).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh xvfb xauth libbenchmark-dev
build_dir=${PELVARO_BUILD_DIR:-build}
export NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/bench/burst_bench" "$@"
"$build_dir/bench/protocol_bench"
