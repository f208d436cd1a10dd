#!/usr/bin/env bash
# Cross-builds the unit tests for 64-bit Windows into build-windows-tests/ and
# runs them under Wine, in a Wine prefix of its own. (The window and
# end-to-end tests do not build for Windows yet.)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PELVARO_WINDOWS_TESTS_DIR:-build-windows-tests}

wx_prefix=$(bash scripts/build-windows.sh --wx-only | sed -n 's/^wxMSW: //p')
bash scripts/install-deps.sh cmake ninja-build libasio-dev librsvg2-bin icoutils googletest wine wine64
PELVARO_WXMSW_PREFIX=$wx_prefix cmake --preset windows -B "$build_dir" -DPELVARO_BUILD_TESTS=ON
cmake --build "$build_dir" -j "${PELVARO_JOBS:-$(nproc)}" --target pelvaro_unit_tests

work=$(mktemp -d /tmp/pelvaro-wine-tests.XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
timeout 300 wineboot -i
timeout 600 wine "$build_dir/tests/pelvaro_unit_tests.exe" --gtest_brief=1
