#!/usr/bin/env bash
# Cross-builds Pelvaro for 64-bit Windows on Debian 12 into build-windows/
# (or $PELVARO_WINDOWS_BUILD_DIR): pelvaro.exe, brenvad-testserver.exe, the
# NSIS installer, a portable zip and an MSI (made with wixl). With
# PELVARO_SIGN_PKCS12 and PELVARO_SIGN_PASSWORD set (and, for a time stamp,
# PELVARO_SIGN_TIMESTAMP_URL), the programs in the packages, the installer
# and the MSI are signed (scripts/sign-windows.sh), each program once, so
# that the three packages carry the same signed copy; the programs in the
# build tree stay unsigned, and are reproducible.
#
# wxWidgets for MSW is built once from Debian's own wxwidgets3.2 source
# package, with only the libraries Pelvaro uses, and cached outside the work
# tree under ${XDG_CACHE_HOME:-~/.cache}/pelvaro/, keyed by the source version
# and the build options; later runs reuse it.
#   bash scripts/build-windows.sh             everything
#   bash scripts/build-windows.sh --wx-only   only make sure wxMSW is cached
#   bash scripts/build-windows.sh --programs  only the two programs, unsigned
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

host=x86_64-w64-mingw32
jobs=$(pelvaro_jobs)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/pelvaro
build_dir=${PELVARO_WINDOWS_BUILD_DIR:-build-windows}

# Only the libraries Pelvaro links (base, net, core); everything else is off
# so that a cold build stays short. With wxWidgets' own precompiled headers,
# which its configure leaves off unless asked, the build takes about half the
# processor time.
wx_configure_options=(
  --host=$host --with-msw --disable-shared --enable-pch
  --without-libpng --without-libjpeg --without-libtiff --without-expat
  --without-liblzma --without-opengl
  --with-zlib=sys --with-regex=builtin
  --disable-xrc --disable-html --disable-webview --disable-richtext
  --disable-stc --disable-aui --disable-propgrid --disable-ribbon
  --disable-mediactrl --disable-svg
)
# The Makefile still builds two libraries that no configure option turns
# off: adv, empty since 3.1, and qa (debug reports). Emptying their make
# variables builds and installs neither, and leaves setup.h, which Pelvaro
# compiles against, as it was.
wx_make_variables=(
  __advlib___depname= __install_advlib___depname=
  __qalib___depname= __install_qalib___depname=
)
wx_build_recipe=3 # bump when the way wxMSW is built changes
# The prefix wxMSW is configured for, the same on every builder. configure
# compiles it into the libraries (where wxWidgets would look for message
# catalogues), so that a prefix in the builder's cache would put the
# builder's home folder into pelvaro.exe. wxMSW is installed with DESTDIR
# and moved into the cache; nothing ever goes to this path itself, and the
# build finds the cached copy by giving wx-config its --prefix.
wx_install_prefix=/opt/pelvaro-wxmsw

wx_source_known() {
  apt-cache showsrc wxwidgets3.2 2>/dev/null | grep -q '^Version:'
}

# Runs a command that needs the wxwidgets3.2 source package known to apt.
# Unless it is, apt-get source needs deb-src entries: a file of them that
# mirrors the configured deb entries (same URIs, suites and components) is
# added for the command and removed after it, with apt's lists brought back
# to what they were.
with_deb_src() {
  if wx_source_known; then
    "$@"
    return
  fi
  local list=$deb_src_list status=0
  echo "Adding source entries that mirror the deb entries, until the source is fetched: $list"
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -e "$file" ] && [ "$file" != "$list" ] || continue
      # deb822 stanzas: turn "Types: deb" into "Types: deb-src", skip others.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[ \t]*deb([ \t]|\n|$)/ { sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$file"
    done
    if [ -e /etc/apt/sources.list ]; then
      sed -n 's/^[ \t]*deb[ \t]\+\(.*\)$/\1/p' /etc/apt/sources.list |
        while read -r rest; do
          set -- $rest
          signed_by=
          if [[ $1 == \[* ]]; then
            while :; do
              [[ $1 == *signed-by=* ]] && signed_by=${1#*signed-by=} && signed_by=${signed_by%]}
              [[ $1 == *\] ]] && break
              shift
            done
            shift
          fi
          uri=$1 suite=$2
          shift 2
          printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$*"
          [ -z "$signed_by" ] || printf 'Signed-By: %s\n' "$signed_by"
          echo
        done
    fi
  } | as_root tee "$list" >/dev/null
  apt_get update && "$@" || status=$?
  as_root rm -f "$list"
  echo "Removed $list again"
  apt_get update >/dev/null || true
  return "$status"
}

# The source entries that with_deb_src adds for a while.
deb_src_list=/etc/apt/sources.list.d/pelvaro-deb-src.sources

# The version of Debian's wxwidgets3.2 source: the cache key. Its binary
# packages carry the same version, so a warm build needs no source entries.
wx_source_version() {
  if wx_source_known; then
    apt-cache showsrc wxwidgets3.2 | awk '/^Version:/ { print $2; exit }'
  else
    apt-cache show --no-all-versions wx3.2-headers | awk '/^Version:/ { print $2; exit }'
  fi
}

wx_cache_dir() {
  local version=$1 key
  key=$(printf '%s\n' "$version" "$wx_build_recipe" "$wx_install_prefix" "${wx_configure_options[@]}" "${wx_make_variables[@]}" \
          "$($host-g++-posix -dumpfullversion)" | sha256sum | cut -c1-12)
  echo "$cache_root/wxmsw-${version//[:~]/_}-$key"
}

# Prints the prefix of a cached wxMSW, building it first when it is missing.
ensure_wxmsw() {
  bash scripts/install-deps.sh common windows >&2
  local version prefix
  version=$(wx_source_version)
  [ -n "$version" ] || { echo "no source package wxwidgets3.2 found" >&2; exit 1; }
  prefix=$(wx_cache_dir "$version")
  if [ ! -e "$prefix/.complete" ]; then
    build_wxmsw "$version" "$prefix" >&2
  fi
  echo "$prefix"
}

build_wxmsw() {
  local version=$1 prefix=$2 work start
  start=$(date +%s)
  echo "Building wxMSW $version into $prefix (once per machine)"
  mkdir -p "$cache_root"
  work=$(mktemp -d "$cache_root/wxmsw-build.XXXXXX")
  (
    cd "$work"
    with_deb_src apt-get source --only-source "wxwidgets3.2=$version"
    local source_dir
    source_dir=$(find . -maxdepth 1 -type d -name 'wxwidgets3.2-*' | head -n 1)
    mkdir build
    cd build
    "../$source_dir/configure" --prefix="$wx_install_prefix" "${wx_configure_options[@]}" \
      CC=$host-gcc-posix CXX=$host-g++-posix >configure.log 2>&1 ||
      { tail -n 40 configure.log; exit 1; }
    make -j "$jobs" "${wx_make_variables[@]}" >make.log 2>&1 ||
      { grep -B 5 -A 5 -m 5 'error' make.log; tail -n 40 make.log; exit 1; }
    make install DESTDIR="$work/staged" "${wx_make_variables[@]}" >install.log 2>&1 || { tail -n 40 install.log; exit 1; }
  )
  # Staged first, so that an interrupted build never leaves a half cache behind.
  rm -rf "$prefix"
  mv "$work/staged$wx_install_prefix" "$prefix"
  rm -rf "$work"
  # make install links bin/wx-config to the script under the fixed prefix.
  local config
  config=$(basename "$(readlink "$prefix/bin/wx-config")")
  [ -f "$prefix/lib/wx/config/$config" ] || { echo "no wx-config script $config in $prefix" >&2; exit 1; }
  ln -sfn "../lib/wx/config/$config" "$prefix/bin/wx-config"
  touch "$prefix/.complete"
  echo "wxMSW built in $(( $(date +%s) - start )) s: $(cd "$prefix/lib" && ls -- *.a | tr '\n' ' ')"
}

# Every DLL that pelvaro.exe or brenvad-testserver.exe loads must come with
# Windows 10/11 itself: no MinGW runtime, no zlib beside the program.
check_imports() {
  local exe=$1 dll bad=0
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
      comctl32.dll | comdlg32.dll | ws2_32.dll | mswsock.dll | rpcrt4.dll | uxtheme.dll | winspool.drv | \
      winmm.dll | shlwapi.dll | version.dll | oleacc.dll | winhttp.dll | imm32.dll | msvcrt.dll | \
      api-ms-win-*.dll) ;;
      *) echo "$exe imports $dll, which Windows does not bring" >&2; bad=1 ;;
    esac
  done < <($host-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ "$bad" -eq 0 ] || exit 1
  echo "$exe: $(stat -c %s "$exe") bytes, imports $($host-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
}

# One manifest (the toolkit's own is left out), the version information and
# Pelvaro's icon, which the main window loads by name.
check_resources() {
  local exe=$1 listing
  listing=$(wrestool -l "$exe")
  [ "$(grep -c -- '--type=24 ' <<<"$listing")" -eq 1 ] || { echo "$exe: not exactly one manifest" >&2; exit 1; }
  grep -q -- '--type=14 --name='"'"'PELVARO'"'" <<<"$listing" || { echo "$exe: no application icon" >&2; exit 1; }
}

# Version information with the project's version, the publisher and the
# copyright, as Explorer's Details tab and the Add/Remove entry show them.
check_version_information() {
  local file=$1 strings key
  strings=$(version_strings "$file")
  for key in CompanyName LegalCopyright ProductVersion FileVersion; do
    grep -q "^$key=." <<<"$strings" || { echo "$file: no $key in its version information" >&2; exit 1; }
  done
  grep -qx "ProductVersion=$version" <<<"$strings" || { echo "$file: not version $version" >&2; exit 1; }
  grep -qx "CompanyName=$publisher" <<<"$strings" || { echo "$file: another publisher than $publisher" >&2; exit 1; }
}

wx_prefix=$(ensure_wxmsw)
echo "wxMSW: $wx_prefix"
[ "${1:-}" = --wx-only ] && exit 0
# Earlier versions of this script added the source entries for good; such a
# file is named once a build, and left to the machine's owner.
if [ -e "$deb_src_list" ]; then
  echo "Note: $deb_src_list, which an earlier build-windows.sh added, is still there; nothing here needs it once wxMSW is cached (remove it, then apt-get update)" >&2
fi

signing=
if [ "${1:-}" = --programs ]; then
  echo "Building the programs alone, unsigned"
elif [ -n "${PELVARO_SIGN_PKCS12:-}" ]; then
  [ -n "${PELVARO_SIGN_PASSWORD+set}" ] || { echo "PELVARO_SIGN_PKCS12 is set, PELVARO_SIGN_PASSWORD is not" >&2; exit 1; }
  bash scripts/install-deps.sh signing
  signing=1
  echo "Signing with $PELVARO_SIGN_PKCS12${PELVARO_SIGN_TIMESTAMP_URL:+, time stamps from $PELVARO_SIGN_TIMESTAMP_URL}"
else
  echo "Not signing: PELVARO_SIGN_PKCS12 and PELVARO_SIGN_PASSWORD are not set, so Windows will warn before running the packages"
fi
pelvaro_source_date_epoch
PELVARO_WXMSW_PREFIX=$wx_prefix cmake --preset windows -B "$build_dir"
cmake --build "$build_dir" -j "$jobs"
for exe in pelvaro.exe brenvad-testserver.exe; do
  check_imports "$build_dir/$exe"
done
check_resources "$build_dir/pelvaro.exe"
[ "${1:-}" = --programs ] && exit 0
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
# The publisher as cmake/windows.cmake sets it, for the packages too.
publisher=$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
[ -n "$publisher" ] || { echo "no publisher in $build_dir/CPackConfig.cmake" >&2; exit 1; }

# Every file of both components as installed, which the MSI is made from;
# when signing, each program is signed here once, and the NSIS installer and
# the zip take these signed copies (cmake/WindowsSign.cmake.in), so that all
# three packages carry the same bytes of it.
msi_root=$build_dir/msi-root
rm -rf "$msi_root"
cmake --install "$build_dir" --prefix "$msi_root" >/dev/null
[ -z "$signing" ] || bash scripts/sign-windows.sh "$msi_root"/*.exe

rm -f "$build_dir"/Pelvaro-*-win64.*
PELVARO_SIGNED_PROGRAMS=$(realpath "$msi_root") \
  cpack --preset windows --config "$(realpath "$build_dir")/CPackConfig.cmake" -B "$(realpath "$build_dir")"
cmake --build "$build_dir" --target msi
[ -z "$signing" ] || bash scripts/sign-windows.sh "$build_dir"/Pelvaro-*-win64.msi

for file in "$build_dir/pelvaro.exe" "$build_dir/brenvad-testserver.exe" "$build_dir"/Pelvaro-*-win64.exe; do
  check_version_information "$file"
done
for file in "$build_dir"/Pelvaro-*-win64.exe "$build_dir"/Pelvaro-*-win64.zip "$build_dir"/Pelvaro-*-win64.msi; do
  echo "$(realpath "$file") ($(stat -c %s "$file") bytes)"
done
