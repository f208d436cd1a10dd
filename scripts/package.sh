#!/usr/bin/env bash
# Builds the Debian packages into build-package/ and prints their absolute
# paths, one a line, the client's first: pelvaro, brenvad-testserver, and the
# -dbgsym package of each. The Depends lines are computed from the binaries
# by dpkg-shlibdeps. DEBFULLNAME and DEBEMAIL, as for Debian's own tools,
# name the maintainer (at the first configure of build-package/). The
# packages are reproducible: built again from the same commit, anywhere and
# at any time, they are the same byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

bash scripts/install-deps.sh package >&2
pelvaro_source_date_epoch
# File modes in the packages follow the umask, so it is fixed, as
# dpkg-buildpackage fixes it.
umask 0022
# Debian's own optimisation and debug information, as the preset has it; the
# debug information goes into the -dbgsym packages.
PELVARO_BUILD_DIR= PELVARO_PRESET=package bash scripts/build.sh >&2
rm -f build-package/*.deb build-package/*.ddeb
cpack --preset package >&2
for package in pelvaro brenvad-testserver pelvaro-dbgsym brenvad-testserver-dbgsym; do
  realpath build-package/"${package}"_*.*deb
done
