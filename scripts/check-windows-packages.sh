#!/usr/bin/env bash
# Checks the Windows artefacts in build-windows/ (or $PELVARO_WINDOWS_BUILD_DIR)
# under Wine on its own virtual display, in a Wine prefix of its own, as an
# IT department would deploy them, against a real older version: this tree
# copied with a lower project version (CMakeLists.txt and the changelog's
# newest heading), built against the same wxMSW, only its programs, its NSIS
# installer and its MSI:
#   - every message box of the NSIS script makensis compiled has a silent
#     answer (/SD), so that /S never waits for a person;
#   - the NSIS installer upgrades the older version installed in a folder of
#     its own with the test server, given neither (/S): one Add/Remove entry,
#     one folder, the test server kept, the programs at the new version;
#     with /D= elsewhere it moves Pelvaro there and leaves nothing in the old
#     folder;
#   - the NSIS installer, run silently (/S), installs Pelvaro into Program
#     Files with its licence, its Start menu entry (no "Uninstall" one) and a
#     complete Add/Remove entry (read back from the registry), the test
#     server left out; the older installer refuses to replace it, with exit
#     code 3 under /S, and asks first in the dialog; /S /TESTSERVER adds the
#     test server; the installed pelvaro.exe connects to the installed test
#     server; the uninstaller, run silently, leaves nothing behind;
#   - an installation whose folder was deleted by hand is replaced in place
#     by /S, which ends on its own: one Add/Remove entry, Pelvaro installed;
#     one whose uninstaller fails (a stand-in that exits with 7) makes /S end
#     on its own with exit code 4, everything left as it was;
#   - the MSI's tables (msiinfo export): the programs' file versions, the
#     main feature required and never advertised, no repair, the folder in
#     the Add/Remove entry, the folder remembered, feature states migrated;
#   - the MSI upgrades an older version installed in a folder of its own
#     with the test server, given neither: one entry, one folder, nothing
#     left behind, and the test server kept where msiexec migrates feature
#     states (Wine 8's does not: the check then says so and tests the rest);
#     it upgrades the older version in place, ADDLOCAL=TestServer adds the
#     test server, the older MSI is refused over it, and msiexec /x leaves
#     nothing behind;
#   - both programs as the NSIS installer and the MSI install them and as
#     the zip holds them are the same bytes;
#   - when PELVARO_SIGN_PKCS12 is set, every program in the installer, the
#     zip and the MSI, the installer and the MSI, and the uninstaller that
#     the NSIS installer puts on the desk, carry a valid signature of that
#     certificate, and the programs in the build tree none: without their
#     signatures, the signed programs are the built ones.
# PELVARO_KEEP_PREFIX=1 keeps the Wine prefix in /tmp for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build_dir=$(realpath "${PELVARO_WINDOWS_BUILD_DIR:-build-windows}")

bash scripts/install-deps.sh windows wine display windows-check
[ -z "${PELVARO_SIGN_PKCS12:-}" ] || bash scripts/install-deps.sh signing

if [ -z "${PELVARO_CHECK_DISPLAY:-}" ]; then
  # Unrandomised, for the reason test-windows.sh gives: a rare start failure.
  exec bash scripts/with-own-display.sh -s "-screen 0 1024x768x24" \
    setarch -R env PELVARO_CHECK_DISPLAY=1 bash "$0" "$@"
fi

installer=$(ls -t "$build_dir"/Pelvaro-*-win64.exe | head -n 1)
msi=${installer%.exe}.msi
zip=${installer%.exe}.zip
version=$(version_strings "$build_dir/pelvaro.exe" | sed -n 's/^ProductVersion=//p')
quad=$(file_version "$build_dir/pelvaro.exe")
publisher=$(version_strings "$build_dir/pelvaro.exe" | sed -n 's/^CompanyName=//p')
work=$(mktemp -d /tmp/pelvaro-wine.XXXXXX)
use_own_wine_prefix "$work"
server_pid=

cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  stop_wine_prefix
  [ -n "${PELVARO_KEEP_PREFIX:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  timeout "$seconds" bash -c "until $*; do sleep 0.2; done"
}

# Runs a Windows program to its end and everything it started; prints
# nothing, returns its exit code (the low byte of it: msiexec's 1603 is 67).
# One still running after $within seconds (300 unless set), waiting for an
# answer say, is ended and fails with 124.
run_windows() {
  local status=0
  timeout "${within:-300}" wine "$@" || status=$?
  timeout 120 wineserver -w
  return "$status"
}

pelvaro_traces() {
  grep -il -e pelvaro -e brenvad "$WINEPREFIX"/*.reg || true
  find "$WINEPREFIX/drive_c" -iname '*pelvaro*' -o -iname '*brenvad*'
}

# "TYPE VALUE" of a registry value, nothing when there is none.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    \(REG_[A-Z_]*\)    \(.*\)\$/\1 \2/p"
}

expect_reg() {
  local key=$1 name=$2 want=$3 got
  got=$(reg_value "$key" "$name")
  [ "$got" = "$want" ] || fail "$key: $name is '$got', not '$want'"
}

expect_files() {
  local file
  for file in "$@"; do
    [ -e "$file" ] || fail "not installed: ${file#$WINEPREFIX/}"
  done
}

expect_no_files() {
  local file
  for file in "$@"; do
    [ ! -e "$file" ] || fail "installed, but not asked for: ${file#$WINEPREFIX/}"
  done
}

expect_no_traces() {
  local traces
  traces=$(pelvaro_traces)
  [ -z "$traces" ] || fail "left behind after $1: $traces $(grep -i -A2 -e pelvaro -e brenvad "$WINEPREFIX"/*.reg)"
}

signer=
if [ -n "${PELVARO_SIGN_PKCS12:-}" ]; then
  signer=$work/signer.pem
  openssl pkcs12 -in "$PELVARO_SIGN_PKCS12" -nokeys -passin env:PELVARO_SIGN_PASSWORD -out "$signer" 2>/dev/null ||
    fail "cannot read the certificate in $PELVARO_SIGN_PKCS12"
fi
# Each file carries a valid signature of the certificate it was signed with.
expect_signed() {
  local file report
  for file in "$@"; do
    report=$(osslsigncode verify -CAfile "$signer" -in "$file" 2>&1) ||
      fail "no valid signature: $file: $(tail -n 5 <<<"$report")"
    grep -q "^Signature verification: ok" <<<"$report" || fail "signature not verified: $file"
  done
  echo "Signed and verified: $(for file in "$@"; do basename "$file"; done | tr '\n' ' ')"
}

install_dir="$WINEPREFIX/drive_c/Program Files/Pelvaro"
menu_dir="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelvaro"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
nsis_key="$uninstall_key\\Pelvaro"
windows_dir='C:\Program Files\Pelvaro'

# The Add/Remove entries named Pelvaro, one key a line.
pelvaro_entries() {
  local subkey
  wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep '^HKEY.*\\Uninstall\\' |
    while read -r subkey; do
      if [ "$(reg_value "$subkey" DisplayName)" = "REG_SZ Pelvaro" ]; then echo "$subkey"; fi
    done
}

expect_one_entry() {
  local entries
  entries=$(pelvaro_entries)
  [ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "not one Add/Remove entry for Pelvaro but: $entries"
}

# The files in a folder, one a line, sorted.
files_in() {
  (cd "$1" && find . -type f | sort)
}

# Pelvaro, and the test server when it is there, in the folder DIR carry
# the file version QUAD.
#   expect_versions QUAD DIR
expect_versions() {
  local exe got
  for exe in pelvaro.exe brenvad-testserver.exe; do
    [ "$exe" = pelvaro.exe ] || [ -e "$2/$exe" ] || continue
    got=$(file_version "$2/$exe")
    [ "$got" = "$1" ] || fail "${2#$WINEPREFIX/}/$exe is version $got, not $1"
  done
}

# Both programs as the package NAME_A left them in DIR_A are, byte for byte,
# those that NAME_B left in DIR_B.
#   expect_same_programs NAME_A DIR_A NAME_B DIR_B
expect_same_programs() {
  local exe
  for exe in pelvaro.exe brenvad-testserver.exe; do
    cmp -s "$2/$exe" "$4/$exe" || fail "$exe from $1 is not the one from $3: $(cmp "$2/$exe" "$4/$exe")"
  done
}

# A version below VERSION: the patch level one lower, or else the minor or
# the major one lower with the rest at 99.
lower_version() {
  local major minor patch
  IFS=. read -r major minor patch <<<"$1"
  if [ "$patch" -gt 0 ]; then
    echo "$major.$minor.$((patch - 1))"
  elif [ "$minor" -gt 0 ]; then
    echo "$major.$((minor - 1)).99"
  elif [ "$major" -gt 0 ]; then
    echo "$((major - 1)).99.99"
  else
    fail "no version below $1"
  fi
}

# This tree, its tracked and new files as they are now, copied into DIR with
# the older version as its project version and its changelog's newest
# heading; there the programs are built against this build's wxMSW, then the
# NSIS installer (into build-windows/nsis/) and the MSI, unsigned. Nothing
# else: no tests, no zip.
build_older() {
  local dir=$1 wx_prefix
  mkdir -p "$dir"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$dir"
  sed -i "s/^project(pelvaro VERSION $version /project(pelvaro VERSION $older_version /" "$dir/CMakeLists.txt"
  grep -q "^project(pelvaro VERSION $older_version " "$dir/CMakeLists.txt" ||
    { echo "CMakeLists.txt has no 'project(pelvaro VERSION $version ...)'"; return 1; }
  awk -v from="## $version - " -v to="## $older_version - " \
    '!done && index($0, from) == 1 { $0 = to substr($0, length(from) + 1); done = 1 } { print }' \
    CHANGELOG.md >"$dir/CHANGELOG.md"
  # The wxMSW that this build was made with.
  wx_prefix=$(sed -n 's/^PELVARO_WXMSW_PREFIX:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  [ -e "$wx_prefix/.complete" ] || { echo "no wxMSW at '$wx_prefix', which $build_dir was built with"; return 1; }
  # The copy has no history to date its packages from.
  pelvaro_source_date_epoch
  (
    cd "$dir"
    unset PELVARO_SIGN_PKCS12 PELVARO_SIGN_PASSWORD
    PELVARO_WXMSW_PREFIX=$wx_prefix cmake --preset windows
    cmake --build --preset windows -j "$(pelvaro_jobs)" --target pelvaro brenvad-testserver
    (cd build-windows && cpack -G NSIS -B "$PWD/nsis")
    cmake --install build-windows --prefix build-windows/msi-root
    cmake --build build-windows --target msi
  )
}

echo "== zip: $(basename "$zip")"
mkdir "$work/zip" "$work/msi"
(cd "$work/zip" && cmake -E tar xf "$zip")
unpacked=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
want=$(for file in brenvad-testserver.exe pelvaro.exe windows-deployment.md LICENSE.txt; do
  echo "./$(basename "$zip" .zip)/$file"
done | sort | tr '\n' ' ')
[ "$unpacked" = "$want" ] || fail "the zip holds $unpacked, not $want"
zip_dir=$(echo "$work"/zip/*)
tr -d '\r' <"$zip_dir/LICENSE.txt" | cmp -s - LICENSE || fail "LICENSE.txt in the zip is not LICENSE"
echo "Holds both programs, the licence and the deployment guide"

if [ -n "$signer" ]; then
  echo "== signatures"
  expect_signed "$installer" "$msi"
  expect_signed "$work"/zip/*/pelvaro.exe "$work"/zip/*/brenvad-testserver.exe
  msiextract -C "$work/msi" "$msi" >/dev/null
  expect_signed "$(find "$work/msi" -name pelvaro.exe)" "$(find "$work/msi" -name brenvad-testserver.exe)"
  for file in "$build_dir/pelvaro.exe" "$build_dir/brenvad-testserver.exe"; do
    ! osslsigncode verify -in "$file" >/dev/null 2>&1 || fail "$file in the build tree is signed; it should stay as built"
    # The signed copy is the reproducible build with a signature added.
    osslsigncode remove-signature -in "$work/zip/"*/"$(basename "$file")" -out "$work/unsigned.exe" >/dev/null
    cmp -s "$work/unsigned.exe" "$file" || fail "$(basename "$file") in the zip, its signature removed, is not the built one"
    rm -f "$work/unsigned.exe"
  done
  echo "The signed programs, their signatures removed, are the built ones byte for byte"
fi

echo "== NSIS: every message box has a silent answer"
# The script as makensis compiled it, its continued lines joined and its
# comments left out.
nsis_script=$build_dir/_CPack_Packages/win64/NSIS/project.nsi
[ -e "$nsis_script" ] || fail "no $nsis_script: the NSIS installer was not made here"
boxes=$(tr -d '\r' <"$nsis_script" | sed -e ':a' -e '/\\$/N; s/\\\n//; ta' | sed 's/^[[:space:]]*//' |
  grep -iE '^MessageBox[[:space:]]' || true)
[ -n "$boxes" ] || fail "no message box found in $nsis_script: the check no longer reads it right"
unanswered=$(grep -vE '[[:space:]]/SD[[:space:]]+ID[A-Z]+' <<<"$boxes" || true)
[ -z "$unanswered" ] || fail "message boxes without a silent answer (/SD), which /S would wait on: $unanswered"
echo "$(grep -c . <<<"$boxes") message boxes, each with its /SD answer"

older_version=$(lower_version "$version")
older_quad=$older_version.0
older_start=$SECONDS
echo "== the older version: $older_version, built from this tree"
older_source=$work/older/pelvaro
build_older "$older_source" >"$work/older.log" 2>&1 || fail "building version $older_version failed: $(tail -n 30 "$work/older.log")"
older_installer=$older_source/build-windows/nsis/Pelvaro-$older_version-win64.exe
older_msi=$older_source/build-windows/Pelvaro-$older_version-win64.msi
expect_files "$older_installer" "$older_msi"
[ "$(file_version "$older_source/build-windows/pelvaro.exe")" = "$older_quad" ] ||
  fail "the older pelvaro.exe is not version $older_quad"
echo "Built its programs, its NSIS installer and its MSI in $((SECONDS - older_start)) s"

echo "== Wine prefix in $WINEPREFIX"
start_wine_prefix
timeout 120 wineserver -w
expect_no_traces "a fresh start"

echo "== NSIS: $older_version in a folder of its own with the test server, upgraded by /S"
own_dir="$WINEPREFIX/drive_c/Apps/PelvaroNSIS"
run_windows "$older_installer" /S /TESTSERVER '/D=C:\Apps\PelvaroNSIS' ||
  fail "the install of $older_version into C:\\Apps\\PelvaroNSIS ended with exit code $?"
expect_files "$own_dir/pelvaro.exe" "$own_dir/brenvad-testserver.exe"
expect_reg "$nsis_key" DisplayVersion "REG_SZ $older_version"
expect_versions "$older_quad" "$own_dir"
run_windows "$installer" /S || fail "the upgrade without /D= ended with exit code $?"
expect_one_entry
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
expect_reg "$nsis_key" InstallLocation 'REG_SZ C:\Apps\PelvaroNSIS'
expect_files "$own_dir/pelvaro.exe" "$own_dir/brenvad-testserver.exe" "$own_dir/Uninstall.exe" \
  "$menu_dir/Pelvaro.lnk" "$menu_dir/Brenvad test server.lnk"
expect_versions "$quad" "$own_dir"
[ ! -e "$install_dir" ] || fail "the upgrade without /D= installed into Program Files too: $(files_in "$install_dir")"
echo "Upgraded in C:\\Apps\\PelvaroNSIS to $quad, the test server kept, one Add/Remove entry"
# /D= takes no quotes, so a folder without spaces: Wine would quote one.
moved_dir="$WINEPREFIX/drive_c/Apps/PelvaroMoved"
run_windows "$installer" /S '/D=C:\Apps\PelvaroMoved' || fail "the install with /D= elsewhere ended with exit code $?"
expect_one_entry
expect_reg "$nsis_key" InstallLocation 'REG_SZ C:\Apps\PelvaroMoved'
expect_files "$moved_dir/pelvaro.exe" "$moved_dir/brenvad-testserver.exe" "$moved_dir/Uninstall.exe"
[ ! -e "$own_dir" ] || fail "the install elsewhere left behind in C:\\Apps\\PelvaroNSIS: $(files_in "$own_dir")"
[ ! -e "$install_dir" ] || fail "the install elsewhere installed into Program Files too: $(files_in "$install_dir")"
echo "Moved to C:\\Apps\\PelvaroMoved by /D=, the test server kept, nothing left in C:\\Apps\\PelvaroNSIS"
run_windows "$moved_dir/Uninstall.exe" /S || fail "the silent uninstall ended with exit code $?"
wait_for 60 "[ ! -e '$moved_dir' ]" || fail "left behind: $(find "$moved_dir")"
expect_no_traces "the uninstall"

echo "== NSIS: $(basename "$installer") /S"
run_windows "$installer" /S || fail "the silent install ended with exit code $?"
expect_files "$install_dir/pelvaro.exe" "$install_dir/LICENSE.txt" "$install_dir/windows-deployment.md" \
  "$install_dir/Uninstall.exe" "$menu_dir/Pelvaro.lnk"
expect_no_files "$install_dir/brenvad-testserver.exe" "$menu_dir/Brenvad test server.lnk" "$menu_dir/Uninstall.lnk"
[ -z "$signer" ] || expect_signed "$install_dir/Uninstall.exe"
tr -d '\r' <"$install_dir/LICENSE.txt" | cmp -s - LICENSE || fail "the installed LICENSE.txt is not LICENSE"
expect_reg "$nsis_key" DisplayName "REG_SZ Pelvaro"
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
expect_reg "$nsis_key" Publisher "REG_SZ $publisher"
expect_reg "$nsis_key" DisplayIcon "REG_SZ $windows_dir\\pelvaro.exe"
expect_reg "$nsis_key" InstallLocation "REG_SZ $windows_dir"
expect_reg "$nsis_key" UninstallString "REG_SZ \"$windows_dir\\Uninstall.exe\""
expect_reg "$nsis_key" QuietUninstallString "REG_SZ \"$windows_dir\\Uninstall.exe\" /S"
expect_reg "$nsis_key" NoModify "REG_DWORD 0x1"
expect_reg "$nsis_key" NoRepair "REG_DWORD 0x1"
size=$(reg_value "$nsis_key" EstimatedSize)
[[ $size == "REG_DWORD 0x"* ]] || fail "EstimatedSize is '$size', not a DWORD"
size_kib=$((${size#REG_DWORD }))
actual_kib=$(du -sk "$install_dir" | cut -f1)
[ "$size_kib" -gt $((actual_kib * 9 / 10)) ] && [ "$size_kib" -lt $((actual_kib * 11 / 10)) ] ||
  fail "EstimatedSize is $size_kib KiB, the folder holds $actual_kib KiB"
echo "Installed without the test server; Add/Remove entry complete, $size_kib KiB, publisher '$publisher'"

echo "== NSIS: the older installer over $version, silently"
status=0
run_windows "$older_installer" /S || status=$?
[ "$status" -eq 3 ] || fail "the silent install of $older_version over $version ended with exit code $status, not 3"
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
expect_versions "$quad" "$install_dir"
echo "Refused with exit code 3, $version left alone"

echo "== NSIS: the older installer over $version, in the dialog"
# A small question box comes before the wizard; "No" ends the installer as
# the silent refusal does, "Yes" goes on to the wizard, which is left unused.
ask_downgrade() {
  local answer=$1 status=0 question
  wine "$older_installer" >/dev/null 2>&1 &
  local installer_pid=$!
  question=$(timeout 120 xdotool search --sync --onlyvisible --name '^Pelvaro Setup$' | head -n 1) ||
    fail "the older installer showed no window over $version"
  [ "$(xdotool getwindowgeometry "$question" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')" -lt 200 ] ||
    fail "the older installer went to its wizard without asking about the downgrade"
  xdotool windowfocus --sync "$question" key --delay 60 "$answer"
  if [ "$answer" = n ]; then
    timeout 60 tail --pid="$installer_pid" -f /dev/null || fail "the older installer did not end on 'No'"
    wait "$installer_pid" || status=$?
    [ "$status" -eq 3 ] || fail "on 'No' the older installer ended with exit code $status, not 3"
  else
    wait_for 60 "xdotool search --onlyvisible --name '^Pelvaro' | grep -vqx '$question'" ||
      fail "on 'Yes' the older installer showed no wizard"
    wineserver -k
    wait "$installer_pid" || true
    timeout 120 wineserver -w
  fi
}
ask_downgrade n
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
ask_downgrade y
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
expect_versions "$quad" "$install_dir"
echo "Asked; 'No' ends with exit code 3, 'Yes' goes on to the wizard"

echo "== NSIS: /S /TESTSERVER over the installed one"
run_windows "$installer" /S /TESTSERVER || fail "the install with the test server ended with exit code $?"
expect_files "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe" "$menu_dir/Pelvaro.lnk" \
  "$menu_dir/Brenvad test server.lnk"
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
[ -z "$signer" ] || expect_signed "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe"
expect_same_programs "the zip" "$zip_dir" "the NSIS installer" "$install_dir"
mkdir "$work/nsis-installed"
cp "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe" "$work/nsis-installed/"
echo "Installed: $(cd "$install_dir" && ls | tr '\n' ' ')"

server_log=$work/server.log
wine "$install_dir/brenvad-testserver.exe" --port 0 >"$server_log" 2>&1 &
server_pid=$!
port=$(listening_port "$server_log" 120) || fail "test server did not start: $(cat "$server_log")"

wine "$install_dir/pelvaro.exe" >"$work/pelvaro.log" 2>&1 &
client_pid=$!
prompt=$(wait_for_prompt 120 "$client_pid") || fail "pelvaro.exe showed no prompt: $(cat "$work/pelvaro.log")"
echo "pelvaro.exe shows its first prompt"
answer_prompt "$prompt"
second=$(wait_for_prompt 60 "$client_pid" "$prompt") || fail "pelvaro.exe showed no port prompt"
answer_prompt "$second" "$port"
wait_for 60 "grep -q 'client 127.0.0.1:[0-9]* connected' '$server_log'" ||
  fail "pelvaro.exe did not connect: $(cat "$server_log")"
echo "pelvaro.exe connected to brenvad-testserver.exe"

kill "$server_pid"
server_pid=
wineserver -k
timeout 120 wineserver -w

echo "== NSIS: /S over an installation whose folder was deleted by hand"
rm -rf "$install_dir"
within=120 run_windows "$installer" /S || fail "/S over the deleted folder ended with exit code $?"
expect_one_entry
expect_reg "$nsis_key" DisplayVersion "REG_SZ $version"
expect_reg "$nsis_key" InstallLocation "REG_SZ $windows_dir"
expect_files "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe" "$install_dir/Uninstall.exe" \
  "$menu_dir/Pelvaro.lnk" "$menu_dir/Brenvad test server.lnk"
echo "Ended on its own with exit code 0: Pelvaro installed again in place, with its test server, one Add/Remove entry"

echo "== NSIS: /S over an installation whose uninstaller fails"
# A stand-in uninstaller that does nothing and exits with 7.
printf 'int main() { return 7; }\n' | x86_64-w64-mingw32-g++-posix -x c++ - -static -o "$work/failing-uninstaller.exe"
mv "$install_dir/Uninstall.exe" "$work/Uninstall.exe"
cp "$work/failing-uninstaller.exe" "$install_dir/Uninstall.exe"
before=$(files_in "$install_dir"; wine reg query "$nsis_key" /s 2>/dev/null | tr -d '\r')
status=0
within=120 run_windows "$installer" /S || status=$?
[ "$status" -eq 4 ] || fail "/S over a failing uninstaller ended with exit code $status, not 4"
after=$(files_in "$install_dir"; wine reg query "$nsis_key" /s 2>/dev/null | tr -d '\r')
[ "$after" = "$before" ] || fail "/S over a failing uninstaller changed the installation: $(diff <(echo "$before") <(echo "$after"))"
cmp -s "$install_dir/Uninstall.exe" "$work/failing-uninstaller.exe" || fail "/S over a failing uninstaller replaced it"
echo "Ended on its own with exit code 4, the installation and its entry as they were"
mv "$work/Uninstall.exe" "$install_dir/Uninstall.exe"

echo "== NSIS: uninstall silently"
run_windows "$install_dir/Uninstall.exe" /S || fail "the silent uninstall ended with exit code $?"
# The uninstaller runs from a copy in the temporary folder; wait for it too.
wait_for 60 "[ ! -e '$install_dir' ]" || fail "left behind: $(find "$install_dir")"
expect_no_traces "the uninstall"
echo "Uninstalled without a trace"

echo "== MSI: $(basename "$msi")"
msi_property() {
  msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}
product_code=$(msi_property "$msi" ProductCode)
upgrade_code=$(msi_property "$msi" UpgradeCode)
[ "$(msi_property "$msi" ALLUSERS)" = 1 ] || fail "the MSI does not install per machine"
[ "$(msi_property "$msi" ProductVersion)" = "$version" ] || fail "the MSI is not version $version"
msiinfo export "$msi" LaunchCondition | grep -q 'A newer version of Pelvaro is already installed' ||
  fail "the MSI has no message for a refused downgrade"

# The rows of an MSI table, tab-separated, without the three header lines.
msi_rows() {
  msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4
}
# The field FIELD (1 the first) of the row of TABLE whose first field is KEY.
msi_field() {
  msi_rows "$1" "$2" | awk -F '\t' -v key="$3" -v field="$4" '$1 == key { print $field }'
}
expect_msi_field() {
  local got
  got=$(msi_field "$msi" "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "the MSI's $1 table: $2 has '$got' in field $3, not '$4'"
}
for entry in PelvaroExe:pelvaro.exe TestServerExe:brenvad-testserver.exe; do
  expect_msi_field File "${entry%%:*}" 5 "$(file_version "$build_dir/${entry#*:}")"
  [ -z "$(msi_field "$msi" MsiFileHash "${entry%%:*}" 1)" ] || fail "the MSI holds a file hash for the versioned ${entry#*:}"
done
# Pelvaro: msidbFeatureAttributesUIDisallowAbsent (16) and
# msidbFeatureAttributesDisallowAdvertise (8); the test server: 8.
expect_msi_field Feature Pelvaro 8 24
expect_msi_field Feature TestServer 8 8
[ "$(msi_property "$msi" ARPNOREPAIR)" = 1 ] || fail "the MSI offers a repair"
[ "$(msi_property "$msi" ARPNOMODIFY)" = 1 ] || fail "the MSI offers a change"
# The folder in the Add/Remove entry, set after CostFinalize has resolved it.
expect_msi_field CustomAction PelvaroInstallLocation 3 ARPINSTALLLOCATION
expect_msi_field CustomAction PelvaroInstallLocation 4 '[INSTALLDIR]'
# The folder is written to the registry and read back by AppSearch, unless
# the command line gives one; both properties reach the installing part.
msi_rows "$msi" Registry | key="Software\\$publisher\\Pelvaro" awk -F '\t' \
  '$2 == 2 && $3 == ENVIRON["key"] && $4 == "InstallDir" && $5 == "[INSTALLDIR]" { found = 1 } END { exit !found }' ||
  fail "the MSI does not write INSTALLDIR to the registry"
expect_msi_field RegLocator PelvaroInstallDir 3 "Software\\$publisher\\Pelvaro"
expect_msi_field AppSearch INSTALLDIR 2 PelvaroInstallDir
expect_msi_field RegLocator PelvaroInstallDir 4 InstallDir
msi_property "$msi" SecureCustomProperties | tr ';' '\n' | grep -qx INSTALLDIR ||
  fail "INSTALLDIR is not a secure property"
# Feature states migrated from the version it replaces: the Upgrade row for
# older versions asks for it (msidbUpgradeAttributesMigrateFeatures, 1), and
# MigrateFeatureStates runs after CostFinalize and before InstallValidate.
[ $(($(msi_rows "$msi" Upgrade | awk -F '\t' -v v="$version" '$3 == v { print $5 }') & 1)) -eq 1 ] ||
  fail "the MSI's Upgrade table does not migrate feature states"
# Whether the actions of SEQUENCE come in the order given, each there.
in_order() {
  local sequence=$1 action at last=0
  shift
  for action in "$@"; do
    at=$(msi_field "$msi" "$sequence" "$action" 3)
    [ -n "$at" ] && [ "$at" -gt "$last" ] || return 1
    last=$at
  done
}
in_order InstallExecuteSequence FindRelatedProducts CostFinalize MigrateFeatureStates InstallValidate RemoveExistingProducts ||
  fail "MigrateFeatureStates does not come between CostFinalize and InstallValidate"
in_order InstallUISequence FindRelatedProducts CostFinalize MigrateFeatureStates ||
  fail "MigrateFeatureStates does not come after CostFinalize in the UI sequence"
for sequence in InstallExecuteSequence InstallUISequence; do
  in_order "$sequence" PelvaroSaveCommandLineInstallDir AppSearch PelvaroCommandLineInstallDir CostFinalize ||
    fail "INSTALLDIR from the command line is not kept around AppSearch in $sequence"
done
in_order InstallExecuteSequence CostFinalize PelvaroInstallLocation InstallValidate ||
  fail "ARPINSTALLLOCATION is not set after CostFinalize"
echo "Tables: file versions $(msi_field "$msi" File PelvaroExe 5) and $(msi_field "$msi" File TestServerExe 5)," \
  "Pelvaro required and never advertised, no repair, the folder in the entry and remembered, feature states migrated"

older_code=$(msi_property "$older_msi" ProductCode)
[ "$older_code" != "$product_code" ] || fail "the older MSI has the same ProductCode"
[ "$(msi_property "$older_msi" UpgradeCode)" = "$upgrade_code" ] || fail "the older MSI has another UpgradeCode"
# Wine's msiexec puts the Start menu entries of a per-machine install into
# the user's Programs folder, where Windows takes the common one.
msi_menu_dir="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pelvaro"
msi_shortcut() {
  if [ -e "$menu_dir/$1" ]; then echo "$menu_dir/$1"; else echo "$msi_menu_dir/$1"; fi
}

echo "== MSI: $older_version in a folder of its own with the test server, upgraded by /qn"
# Both features named: Wine's msiexec installs a child feature without its
# parent when only the child is named.
run_windows msiexec /i "$older_msi" ADDLOCAL=Pelvaro,TestServer 'INSTALLDIR=C:\Apps\Pelvaro MSI' /qn ||
  fail "msiexec /i of $older_version into C:\\Apps\\Pelvaro MSI ended with exit code $?"
own_dir="$WINEPREFIX/drive_c/Apps/Pelvaro MSI"
expect_files "$own_dir/pelvaro.exe" "$own_dir/brenvad-testserver.exe"
expect_versions "$older_quad" "$own_dir"
# Wine says when it skips an action it does not know.
status=0
WINEDEBUG=-all,warn+msi run_windows msiexec /i "$msi" /qn 2>"$work/msi-upgrade.log" || status=$?
[ "$status" -eq 0 ] || fail "the upgrade without INSTALLDIR ended with exit code $status"
expect_one_entry
key="$uninstall_key\\$product_code"
expect_reg "$key" DisplayVersion "REG_SZ $version"
expect_reg "$key" InstallLocation 'REG_SZ C:\Apps\Pelvaro MSI\'
expect_files "$own_dir/pelvaro.exe" "$(msi_shortcut Pelvaro.lnk)"
[ "$(file_version "$own_dir/pelvaro.exe")" = "$quad" ] || fail "the upgrade left pelvaro.exe at $(file_version "$own_dir/pelvaro.exe")"
[ ! -e "$install_dir" ] || fail "the upgrade without INSTALLDIR installed into Program Files too: $(files_in "$install_dir")"
[ -z "$signer" ] || expect_signed "$own_dir/pelvaro.exe"
if [ -e "$own_dir/brenvad-testserver.exe" ]; then
  expect_files "$(msi_shortcut 'Brenvad test server.lnk')"
  expect_versions "$quad" "$own_dir"
  echo "Upgraded in C:\\Apps\\Pelvaro MSI to $quad, the test server kept, one Add/Remove entry"
elif grep -q 'unhandled msi action L"MigrateFeatureStates"' "$work/msi-upgrade.log"; then
  [ "$(files_in "$own_dir")" = "$(printf './%s\n' LICENSE.txt pelvaro.exe windows-deployment.md)" ] ||
    fail "the upgrade left in C:\\Apps\\Pelvaro MSI: $(files_in "$own_dir")"
  echo "Upgraded in C:\\Apps\\Pelvaro MSI to $quad, one Add/Remove entry, nothing of $older_version left; the test" \
    "server is not kept because Wine's msiexec does not carry out MigrateFeatureStates (it says 'unhandled msi" \
    "action'), which the MSI schedules as Windows Installer needs it (checked in its tables above)"
else
  fail "the upgrade dropped the test server, and Wine carried out MigrateFeatureStates"
fi
run_windows msiexec /x "$product_code" /qn || fail "msiexec /x ended with exit code $?"
expect_no_traces "msiexec /x"

echo "== MSI: msiexec /i /qn over $older_version"
run_windows msiexec /i "$older_msi" /qn || fail "msiexec /i of $older_version ended with exit code $?"
expect_reg "$uninstall_key\\$older_code" DisplayVersion "REG_SZ $older_version"
run_windows msiexec /i "$msi" /qn || fail "msiexec /i ended with exit code $?"
[ -z "$(reg_value "$uninstall_key\\$older_code" DisplayVersion)" ] || fail "$older_version is still installed beside $version"
expect_one_entry
expect_reg "$key" DisplayName "REG_SZ Pelvaro"
expect_reg "$key" DisplayVersion "REG_SZ $version"
expect_reg "$key" Publisher "REG_SZ $publisher"
expect_reg "$key" InstallLocation "REG_SZ $windows_dir\\"
expect_reg "$key" NoRepair "REG_DWORD 0x1"
expect_reg "$key" NoModify "REG_DWORD 0x1"
expect_files "$install_dir/pelvaro.exe" "$install_dir/LICENSE.txt" "$install_dir/windows-deployment.md" \
  "$(msi_shortcut Pelvaro.lnk)"
expect_no_files "$install_dir/brenvad-testserver.exe" "$(msi_shortcut 'Brenvad test server.lnk')"
[ "$(file_version "$install_dir/pelvaro.exe")" = "$quad" ] || fail "the upgrade left pelvaro.exe at $(file_version "$install_dir/pelvaro.exe")"
echo "$older_version upgraded to $version in place, without the test server"

echo "== MSI: ADDLOCAL=TestServer"
run_windows msiexec /i "$msi" ADDLOCAL=TestServer /qn || fail "msiexec /i ADDLOCAL=TestServer ended with exit code $?"
expect_files "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe" "$(msi_shortcut 'Brenvad test server.lnk')"
[ -z "$signer" ] || expect_signed "$install_dir/pelvaro.exe" "$install_dir/brenvad-testserver.exe"
echo "Test server added"
expect_same_programs "the zip" "$zip_dir" "the MSI" "$install_dir"
expect_same_programs "the NSIS installer" "$work/nsis-installed" "the MSI" "$install_dir"
echo "Both programs the same bytes as the NSIS installer and the MSI install them and as the zip holds them"

echo "== MSI: the older MSI over $version"
status=0
run_windows msiexec /i "$older_msi" /qn || status=$?
[ "$status" -eq $((1603 % 256)) ] || fail "msiexec /i of $older_version over $version ended with exit code $status, not 1603's"
expect_one_entry
expect_reg "$key" DisplayVersion "REG_SZ $version"
[ -z "$(reg_value "$uninstall_key\\$older_code" DisplayVersion)" ] || fail "$older_version was installed beside $version"
expect_versions "$quad" "$install_dir"
echo "Refused with 1603, $version left alone"

echo "== MSI: msiexec /x ProductCode /qn"
run_windows msiexec /x "$product_code" /qn || fail "msiexec /x ended with exit code $?"
expect_no_traces "msiexec /x"
echo "Removed without a trace"
echo "Windows check passed"
