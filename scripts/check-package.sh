#!/usr/bin/env bash
# Checks the Debian package as a packager and a user would: lintian shows no
# error or warning and every other tag it shows is explained in the README,
# both programs carry Debian's hardening, the package installs with its
# dependencies, pelvaro starts from the installed path with its icon and
# window class, and removing the package leaves nothing behind.
#   bash scripts/check-package.sh [PACKAGE.deb]     (as root or through sudo)
set -euo pipefail
cd "$(dirname "$0")/.."

built_here=
if [ $# -eq 0 ]; then
  deb=$(bash scripts/package.sh | tail -n 1)
  built_here=build-package
else
  deb=$1
fi
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
bash scripts/install-deps.sh xvfb xauth x11-utils xdotool lintian devscripts man-db

fail() {
  echo "package check: $*" >&2
  exit 1
}

echo "== lintian"
report=$(lintian -EvIL +pedantic --fail-on error,warning "$deb") || { echo "$report"; fail "lintian reports errors or warnings"; }
echo "$report"
notes=$(sed -n '/^## Packaging notes$/,/^## /p' README.md)
for tag in $(sed -nE 's/^[IPX]: [^ ]+ ([^ ]+).*/\1/p' <<<"$report" | sort -u); do
  grep -qF "\`$tag\`" <<<"$notes" || fail "lintian's $tag is neither fixed nor explained in the README's packaging notes"
done

echo "== install"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$(realpath "$deb")"
files=$(dpkg -L pelvaro | while read -r path; do if [ -f "$path" ]; then echo "$path"; fi; done)
for wanted in /usr/bin/pelvaro /usr/bin/brenvad-testserver /usr/share/applications/org.pelvaro.pelvaro.desktop \
  /usr/share/icons/hicolor/scalable/apps/org.pelvaro.pelvaro.svg /usr/share/metainfo/org.pelvaro.pelvaro.metainfo.xml \
  /usr/share/man/man1/pelvaro.1.gz /usr/share/man/man1/brenvad-testserver.1.gz \
  /usr/share/icons/hicolor/16x16/apps/org.pelvaro.pelvaro.png /usr/share/icons/hicolor/256x256/apps/org.pelvaro.pelvaro.png \
  /usr/share/doc/pelvaro/copyright /usr/share/doc/pelvaro/changelog.gz; do
  grep -qx "$wanted" <<<"$files" || fail "missing from the package: $wanted"
done

man pelvaro | grep -q "^PELVARO(1)" || fail "man pelvaro shows no page"
man brenvad-testserver | grep -q "^BRENVAD-TESTSERVER(1)" || fail "man brenvad-testserver shows no page"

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
  for flags in "$built_here"/CMakeFiles/*.dir/flags.make; do
    grep -q -- '-D_FORTIFY_SOURCE=2' "$flags" || fail "built without fortification: $flags"
  done
  echo "$program: every object was compiled with -D_FORTIFY_SOURCE=2"
done

echo "== version"
version=$(dpkg-deb -f "$deb" Version)
/usr/bin/brenvad-testserver --version | head -n 1 | grep -qx "brenvad-testserver (Pelvaro) $version" ||
  fail "brenvad-testserver --version does not name the package's version $version"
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
bash scripts/with-own-display.sh bash scripts/check-window.sh /usr/bin/pelvaro /usr/share/applications/org.pelvaro.pelvaro.desktop
/usr/bin/brenvad-testserver --help | grep -q "^Usage: brenvad-testserver"

echo "== removal"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y pelvaro
left=$(while read -r path; do if [ -e "$path" ]; then echo "$path"; fi; done <<<"$files")
[ -z "$left" ] || fail "left behind after removal: $left"
echo "package check passed: $(basename "$deb")"
