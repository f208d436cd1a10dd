#!/usr/bin/env bash
# Builds the Debian package into build-package/ and prints its path. Its
# Depends line is computed from the binaries by dpkg-shlibdeps. DEBFULLNAME
# and DEBEMAIL, as for Debian's own tools, name the maintainer (at the first
# configure of build-package/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh dpkg-dev file binutils gzip >&2
PELVARO_BUILD_DIR=build-package PELVARO_BUILD_TYPE=Release \
  PELVARO_CMAKE_ARGS="-DPELVARO_BUILD_TESTS=OFF -DPELVARO_BUILD_BENCH=OFF" bash scripts/build.sh >&2
(cd build-package && cpack -G DEB >&2)
ls build-package/pelvaro_*.deb
