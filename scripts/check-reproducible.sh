#!/usr/bin/env bash
# Checks that the Debian packages and pelvaro.exe are reproducible: built
# again from the same commit in a second clone, at another path, later, in
# another time zone, locale and umask, they are the same byte for byte. A
# site that audits what it installs can so check Pelvaro against its source.
#
# The first build is this tree's own (build-package/ and build-windows/, as
# scripts/package.sh and scripts/build-windows.sh leave them, brought up to
# date here); when this tree differs from its last commit, a first clone is
# built instead. The second clone builds only what is compared: the two
# programs and their packages, and pelvaro.exe against the cached wxMSW.
#   bash scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

fail() {
  echo "reproducibility check: $*" >&2
  exit 1
}

commit=$(git rev-parse HEAD)
work=$(mktemp -d /tmp/pelvaro-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
wx_prefix=$(bash scripts/build-windows.sh --wx-only | sed -n 's/^wxMSW: //p')
# What the Windows preset builds pelvaro.exe with, as scripts/build-windows.sh has it.
bash scripts/install-deps.sh common windows
[ -n "$wx_prefix" ] || fail "no wxMSW"

# Clones the commit into DIR.
clone() {
  git clone --quiet --no-checkout "$PWD" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
}

# Builds, in the tree DIR, the Debian packages (their paths into the file
# LIST) and pelvaro.exe, unsigned.
build_in() {
  local dir=$1 list=$2
  (
    cd "$dir"
    bash scripts/package.sh >"$list"
    PELVARO_WXMSW_PREFIX=$wx_prefix cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(pelvaro_jobs)" --target pelvaro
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
build_in "$first" "$work/first.debs" >"$work/first.log" 2>&1 || { tail -n 40 "$work/first.log"; fail "the first build failed"; }
echo "built in $(($(date +%s) - start)) s"

# Another path, of another length; another time zone, locale and umask.
second=$work/a-second-clone-somewhere-else/src
echo "== second build: a clone in $second"
mkdir -p "$(dirname "$second")"
clone "$second"
start=$(date +%s)
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build_in "$second" "$work/second.debs") >"$work/second.log" 2>&1 ||
  { tail -n 40 "$work/second.log"; fail "the second build failed"; }
echo "built in $(($(date +%s) - start)) s"

echo "== comparison"
mapfile -t first_files < <(cat "$work/first.debs"; echo "$first/build-windows/pelvaro.exe")
different=0
for file in "${first_files[@]}"; do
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
echo "reproducibility check passed: ${#first_files[@]} files identical"
