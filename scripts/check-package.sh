#!/usr/bin/env bash
# Checks the Debian packages as a packager and a user would: lintian shows no
# error or warning and every other tag it shows is explained in the packaging
# notes of docs/building.md, both programs carry Debian's hardening, the
# packages install with their dependencies, each holds what its role needs
# and no more, the debug symbols are found by build-id, pelvaro starts from
# the installed path with its icon and window class, and removing the
# packages leaves nothing behind.
#   bash scripts/check-package.sh [PELVARO.deb TESTSERVER.deb PELVARO-DBGSYM TESTSERVER-DBGSYM]
# (as root or through sudo); without arguments it builds them first.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

built_here=
if [ $# -eq 0 ]; then
  mapfile -t debs < <(bash scripts/package.sh)
  built_here=build-package
else
  debs=("$@")
fi
[ "${#debs[@]}" -eq 4 ] || { echo "package check: want four packages, got: ${debs[*]}" >&2; exit 2; }
bash scripts/install-deps.sh display package package-check

echo "== lintian"
# All at once, so that lintian sees them as one source's packages: the debug
# packages' doc directories are links into their programs' packages.
report=$(lintian -EvIL +pedantic --fail-on error,warning "${debs[@]}") || { echo "$report"; fail "lintian reports errors or warnings"; }
echo "$report"
notes=$(sed -n '/^## Packaging notes$/,/^## /p' docs/building.md)
for tag in $(sed -nE 's/^[IPX]: [^ ]+ ([^ ]+).*/\1/p' <<<"$report" | sort -u); do
  grep -qF "\`$tag\`" <<<"$notes" || fail "lintian's $tag is neither fixed nor explained in docs/building.md's packaging notes"
done

for index in 0 1 2 3; do
  want=(pelvaro brenvad-testserver pelvaro-dbgsym brenvad-testserver-dbgsym)
  [ "$(dpkg-deb -f "${debs[$index]}" Package)" = "${want[$index]}" ] ||
    fail "${debs[$index]} is not the package ${want[$index]}"
done
deb=${debs[0]}

echo "== install"
for package in "${debs[@]}"; do
  echo "$(dpkg-deb -f "$package" Package) Depends: $(dpkg-deb -f "$package" Depends)"
done
installable=()
for package in "${debs[@]}"; do installable+=("$(realpath "$package")"); done
apt_get install -y "${installable[@]}"

# Regular files of an installed package, one a line.
package_files() {
  dpkg -L "$1" | while read -r path; do if [ -f "$path" ] && [ ! -L "$path" ]; then echo "$path"; fi; done
}
client_files=$(package_files pelvaro)
server_files=$(package_files brenvad-testserver)
for wanted in /usr/bin/pelvaro /usr/share/applications/org.pelvaro.pelvaro.desktop \
  /usr/share/icons/hicolor/scalable/apps/org.pelvaro.pelvaro.svg /usr/share/metainfo/org.pelvaro.pelvaro.metainfo.xml \
  /usr/share/man/man1/pelvaro.1.gz \
  /usr/share/icons/hicolor/16x16/apps/org.pelvaro.pelvaro.png /usr/share/icons/hicolor/256x256/apps/org.pelvaro.pelvaro.png \
  /usr/share/doc/pelvaro/copyright /usr/share/doc/pelvaro/changelog.gz; do
  grep -qx "$wanted" <<<"$client_files" || fail "missing from pelvaro: $wanted"
done
for wanted in /usr/bin/brenvad-testserver /usr/share/man/man1/brenvad-testserver.1.gz \
  /usr/share/doc/brenvad-testserver/copyright /usr/share/doc/brenvad-testserver/changelog.gz; do
  grep -qx "$wanted" <<<"$server_files" || fail "missing from brenvad-testserver: $wanted"
done
! grep -q brenvad-testserver <<<"$client_files" || fail "pelvaro holds test server files: $(grep brenvad-testserver <<<"$client_files")"
! grep -q '/pelvaro[^/]*$' <<<"$server_files" || fail "brenvad-testserver holds client files"

echo "== debug symbols"
# Each program names its debug file by build-id, the debug package holds it
# and says so in Build-Ids, and the file's own build-id is the program's.
debug_files=
for index in 0 1; do
  program=/usr/bin/$(dpkg-deb -f "${debs[$index]}" Package)
  build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  [ -n "$build_id" ] || fail "$program has no build-id"
  debug_file=/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  dbgsym=$(dpkg-deb -f "${debs[$((index + 2))]}" Package)
  dpkg -L "$dbgsym" | grep -qx "$debug_file" || fail "$dbgsym lacks $debug_file for $program"
  [ "$(dpkg-deb -f "${debs[$((index + 2))]}" Build-Ids)" = "$build_id" ] || fail "$dbgsym names other build-ids"
  [ "$(readelf -n "$debug_file" 2>/dev/null | sed -n 's/^ *Build ID: //p')" = "$build_id" ] || fail "$debug_file is another build's"
  readelf -S "$debug_file" 2>/dev/null | grep -q '\.debug_info' || fail "$debug_file holds no debug information"
  ! readelf -S "$program" | grep -q '\.debug_info' || fail "$program is not stripped"
  readelf -p .gnu_debuglink "$program" | grep -q "${build_id:2}.debug" || fail "$program does not link to its debug file"
  echo "$program: build-id $build_id, debug symbols in $dbgsym"
  debug_files+="$(package_files "$dbgsym")"$'\n'
done
files=$(printf '%s\n%s\n%s' "$client_files" "$server_files" "$debug_files")

man pelvaro | grep -q "^PELVARO(1)" || fail "man pelvaro shows no page"
man brenvad-testserver | grep -q "^BRENVAD-TESTSERVER(1)" || fail "man brenvad-testserver shows no page"
for page in pelvaro brenvad-testserver; do
  for section in ENVIRONMENT AUTHOR; do
    man "$page" 2>/dev/null | grep -q "^$section\$" || fail "man $page has no $section section"
  done
done

echo "== hardening"
# hardening-check sees fortification only in a call whose buffer size is
# checked at run time. A program whose fortifiable calls all have sizes fixed
# at compile time, or buffers on the heap where nothing can be checked, fails
# that line however it was built; for such a program the compile flags of the
# build show fortification instead. Debian 12's flags bring no control-flow
# protection.
for program in /usr/bin/pelvaro /usr/bin/brenvad-testserver; do
  report=$(hardening-check --nocfprotection "$program") && { echo "$report"; continue; }
  echo "$report"
  failing=$(grep '^ ' <<<"$report" | grep -vE ': (yes|unknown)|\(ignored\)$' || true)
  [ "$failing" = " Fortify Source functions: no, only unprotected functions found!" ] || fail "$program lacks hardening"
  [ -n "$built_here" ] || fail "$program: fortification not shown, and this check did not build it"
  while read -r flags; do
    grep -q -- '-D_FORTIFY_SOURCE=2' "$flags" || fail "built without fortification: $flags"
  done < <(find "$built_here" -name flags.make -path '*/CMakeFiles/*.dir/*')
  echo "$program: every object was compiled with -D_FORTIFY_SOURCE=2"
done

echo "== version"
version=$(dpkg-deb -f "$deb" Version)
/usr/bin/brenvad-testserver --version | head -n 1 | grep -qx "brenvad-testserver (Pelvaro) $version" ||
  fail "brenvad-testserver --version does not name the package's version $version"
for package in "${debs[@]}"; do
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "$package is not version $version"
done
zcat /usr/share/doc/pelvaro/changelog.gz | head -n 1 | grep -q "^pelvaro ($version) " ||
  fail "the changelog does not start with $version"
grep -q "<release version=\"$version\"" /usr/share/metainfo/org.pelvaro.pelvaro.metainfo.xml ||
  fail "the metainfo lists no release $version"

echo "== start"
# Started from the installed path, pelvaro comes up and waits at its first
# prompt, with nothing to complain about on its way there.
status=0
errors=$(mktemp)
NO_AT_BRIDGE=1 bash scripts/with-own-display.sh timeout 5 /usr/bin/pelvaro 2>"$errors" || status=$?
cat "$errors" >&2
[ "$status" -eq 124 ] || fail "the installed pelvaro did not stay up (exit $status)"
# The window's fixed size leaves one check box label too little room; GTK says
# so with this critical, the only message expected.
known="Gtk-CRITICAL \*\*: [0-9:.]+: gtk_box_gadget_distribute: assertion 'size >= 0' failed in GtkCheckButton"
if grep -v -E -e '^$' -e "^\(pelvaro:[0-9]+\): $known\$" "$errors" >/dev/null; then
  fail "the installed pelvaro wrote messages on standard error"
fi
rm -f "$errors"
# It opens its window with its icon and the window class its desktop entry names.
bash scripts/with-own-display.sh bash scripts/check-desktop-window.sh /usr/bin/pelvaro /usr/share/applications/org.pelvaro.pelvaro.desktop
/usr/bin/brenvad-testserver --help | grep -q "^Usage: brenvad-testserver"

echo "== removal"
apt_get purge -y pelvaro brenvad-testserver pelvaro-dbgsym brenvad-testserver-dbgsym
left=$(while read -r path; do if [ -n "$path" ] && [ -e "$path" ]; then echo "$path"; fi; done <<<"$files")
[ -z "$left" ] || fail "left behind after removal: $left"
echo "package check passed: $(for package in "${debs[@]}"; do basename "$package"; done | tr '\n' ' ')"
