#!/usr/bin/env bash
# Configures and builds into build/ (or $PELVARO_BUILD_DIR) with the packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh cmake make g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libasio-dev libglib2.0-dev libgtest-dev desktop-file-utils appstream dpkg-dev librsvg2-bin "$@"
build_dir=${PELVARO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${PELVARO_BUILD_TYPE:-RelWithDebInfo} ${PELVARO_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
