#!/usr/bin/env bash
# Checks that the Debian packages and the Windows programs and packages are
# reproducible: built again from the same commit in a second clone, at
# another path, later, in another time zone, locale and umask, with another
# home folder and the wxMSW build in another place, they are the same byte
# for byte; and that no file shipped holds a path of the builder's (its
# trees, its home folder, its wxMSW cache). A site that audits what it
# installs can so check Pelvaro against its source.
#
# The first build is this tree's own (build-package/ and build-windows/, as
# scripts/package.sh and scripts/build-windows.sh leave them, brought up to
# date here; the Windows packages are made again, unsigned, into a folder of
# the check's own); when this tree differs from its last commit, a first
# clone is built instead. The second clone builds only what is compared: the
# two programs and their packages, against a copy of the cached wxMSW under
# another home folder.
#   bash scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

commit=$(git rev-parse HEAD)
# As scripts/build-windows.sh dates the Windows packages.
pelvaro_source_date_epoch
work=$(mktemp -d /tmp/pelvaro-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
wx_prefix=$(bash scripts/build-windows.sh --wx-only | sed -n 's/^wxMSW: //p')
# What the Windows preset builds the programs and packages with, as
# scripts/build-windows.sh has it, and what unpacks them.
bash scripts/install-deps.sh common windows windows-check
[ -n "$wx_prefix" ] || fail "no wxMSW"

# The second build's home folder, with a copy of the wxMSW cache where
# scripts/build-windows.sh looks for it there.
other_home=$work/another-home-folder
other_wx_prefix=$other_home/.cache/pelvaro/$(basename "$wx_prefix")
mkdir -p "$(dirname "$other_wx_prefix")"
cp -a "$wx_prefix" "$other_wx_prefix"

# Clones the commit into DIR.
clone() {
  git clone --quiet --no-checkout "$PWD" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
}

# Builds, in the tree DIR, the Debian packages (their paths into the file
# LIST), the Windows programs and, into DIR's build-windows/reproducible/,
# the Windows packages, unsigned, against the wxMSW in PREFIX.
build_in() {
  local dir=$1 list=$2 prefix=$3 packages version
  (
    cd "$dir"
    bash scripts/package.sh >"$list"
    PELVARO_WXMSW_PREFIX=$prefix cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(pelvaro_jobs)" --target pelvaro brenvad-testserver
    packages=$dir/build-windows/reproducible
    rm -rf "$packages"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
    env -u PELVARO_SIGN_PKCS12 -u PELVARO_SIGN_PASSWORD cpack --preset windows -B "$packages"
    cmake --install build-windows --prefix "$packages/msi-root" >/dev/null
    bash scripts/build-msi.sh build-windows "$version" "$(cat build-windows/msi-product-code.txt)" \
      "$packages/Pelvaro-$version-win64.msi" "$packages/msi-root"
  )
}

if [ -z "$(git status --porcelain --untracked-files=no)" ]; then
  first=$PWD
  echo "== first build: this tree, at $commit"
else
  first=$work/first/pelvaro
  echo "== first build: this tree differs from $commit, so a clone of it in $first"
  clone "$first"
fi
start=$(date +%s)
build_in "$first" "$work/first.debs" "$wx_prefix" >"$work/first.log" 2>&1 ||
  { tail -n 40 "$work/first.log"; fail "the first build failed"; }
echo "built in $(($(date +%s) - start)) s"

# Another path, of another length; another time zone, locale and umask;
# another home folder, with the wxMSW build in it.
second=$work/a-second-clone-somewhere-else/src
echo "== second build: a clone in $second, home folder $other_home"
mkdir -p "$(dirname "$second")"
clone "$second"
start=$(date +%s)
(umask 0002 && HOME=$other_home TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 XDG_CACHE_HOME= \
  build_in "$second" "$work/second.debs" "$other_wx_prefix") >"$work/second.log" 2>&1 ||
  { tail -n 40 "$work/second.log"; fail "the second build failed"; }
echo "built in $(($(date +%s) - start)) s"

echo "== comparison"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$first/build-windows/CMakeCache.txt")
mapfile -t first_files < <(
  cat "$work/first.debs"
  for file in pelvaro.exe brenvad-testserver.exe reproducible/Pelvaro-"$version"-win64.{exe,zip,msi}; do
    echo "$first/build-windows/$file"
  done
)
different=0
for file in "${first_files[@]}"; do
  [ -e "$file" ] || fail "the first build has no ${file#"$first"/}"
  other=$second/${file#"$first"/}
  [ -e "$other" ] || fail "the second build has no ${file#"$first"/}"
  if cmp -s "$file" "$other"; then
    echo "identical: ${file#"$first"/} ($(stat -c %s "$file") bytes, sha256 $(sha256sum "$file" | cut -c1-16)...)"
  else
    echo "DIFFERENT: ${file#"$first"/}: $(cmp "$file" "$other" | head -n 1)" >&2
    different=1
  fi
done
[ "$different" -eq 0 ] || fail "the builds differ (diffoscope shows where)"

echo "== builder's paths"
# What the packages ship, unpacked: the files of the Debian packages, the
# programs and documents of the zip and of the MSI's cabinet, and the Windows
# programs and packages themselves (the MSI's tables are not compressed; the
# NSIS installer is compressed as a whole, so its byte-for-byte match across
# the two builds above is what shows that it holds neither build's paths).
unpacked=$work/unpacked
index=0
for build in "$first" "$second"; do
  index=$((index + 1))
  packages=$build/build-windows/reproducible
  mkdir -p "$unpacked/$index/zip" "$unpacked/$index/msi" "$unpacked/$index/deb"
  (cd "$unpacked/$index/zip" && cmake -E tar xf "$packages/Pelvaro-$version-win64.zip")
  msiextract -C "$unpacked/$index/msi" "$packages/Pelvaro-$version-win64.msi" >/dev/null
done
while read -r deb; do
  dpkg-deb -x "$deb" "$unpacked/1/deb"
done <"$work/first.debs"
while read -r deb; do
  dpkg-deb -x "$deb" "$unpacked/2/deb"
done <"$work/second.debs"
mapfile -t shipped < <(
  for build in "$first" "$second"; do
    echo "$build/build-windows/pelvaro.exe"
    echo "$build/build-windows/brenvad-testserver.exe"
    ls "$build/build-windows/reproducible/Pelvaro-$version-win64".*
  done
  find "$unpacked" -type f
)
# The trees, the home folders and the wxMSW caches, as themselves and as
# Windows would write them.
paths=("$first" "$second" "$HOME" "$other_home" "$wx_prefix" "$other_wx_prefix" "$(dirname "$wx_prefix")" "$work")
patterns=()
for path in "${paths[@]}"; do
  [ "${#path}" -gt 1 ] || continue
  patterns+=(-e "$path" -e "${path//\//\\}")
done
found=0
for file in "${shipped[@]}"; do
  hits=$( (strings -a "$file"; strings -a -el "$file") | grep -F "${patterns[@]}" | sort -u || true)
  if [ -n "$hits" ]; then
    echo "PATH: ${file#"$work"/} holds: $(head -n 5 <<<"$hits")" >&2
    found=1
  fi
done
[ "$found" -eq 0 ] || fail "shipped files hold the builder's paths"
echo "none of ${#shipped[@]} files shipped, packed or unpacked, holds a tree's, home folder's or wxMSW cache's path (strings, and UTF-16 with strings -el)"
echo "reproducibility check passed: ${#first_files[@]} files identical"
