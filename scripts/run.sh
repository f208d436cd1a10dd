#!/usr/bin/env bash
# Builds Pelvaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
build_dir=${PELVARO_BUILD_DIR:-build}
exec "$build_dir/pelvaro"
