#!/usr/bin/env bash
# Builds Pelvaro's MSI in the Windows build tree BUILD: wixl makes it from
# BUILD/pelvaro.wxs and the installed files in FILES (BUILD/msi-root/ unless
# given), then this
# writes into its tables what wixl 0.101 leaves out although the source says
# it or Windows Installer needs it:
#   - the version of each program, from the fixed part of its version
#     information, in the File table (without one, Windows Installer takes a
#     program for an unversioned file when it decides what to replace), and
#     no file hash for it (hashes are for unversioned files);
#   - the features' attributes: Pelvaro cannot be left out in a dialog nor
#     advertised, the test server cannot be advertised;
#   - INSTALLDIR and the copy of it from the command line among the secure
#     properties, so that the folder found in the registry, or given, reaches
#     the part of msiexec that installs.
# The same files give the same MSI: wixl's dates and package code are
# replaced by SOURCE_DATE_EPOCH (the last commit's time unless set) and a
# code derived from the MSI's content.
#   bash scripts/build-msi.sh BUILD VERSION PRODUCT_CODE OUTPUT [FILES]
# scripts/build-windows.sh builds it through `cmake --build BUILD --target
# msi`, which gives the ProductCode (also in BUILD/msi-product-code.txt);
# scripts/check-windows-packages.sh builds other versions with it, and
# scripts/check-reproducible.sh builds it again from unsigned files.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build=${1:?the Windows build tree} version=${2:?the version} product_code=${3:?the ProductCode}
output=$(realpath -m "${4:?the MSI to write}")
files=$(realpath "${5:-$build/msi-root}")
pelvaro_source_date_epoch
cd "$build"
# wixl takes no absolute paths.
files=$(realpath --relative-to=. "$files")

# wixl and msibuild write the time of day into the MSI's summary; the clock
# stands still at SOURCE_DATE_EPOCH for them.
frozen_clock() {
  TZ=UTC faketime "$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')" "$@"
}

# A GUID from the SHA-1 of its name, shaped as a name-based (version 5) one.
name_guid() {
  local hash
  hash=$(printf '%s' "$1" | sha1sum | cut -c1-32 | tr a-f A-F)
  printf '%s-%s-5%s-%X%s-%s\n' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" \
    $(((16#${hash:16:1} & 3) | 8)) "${hash:17:3}" "${hash:20:12}"
}

# The cabinet keeps each file's date.
touch -d "@$SOURCE_DATE_EPOCH" "$files"/*
rm -f "$output"
frozen_clock wixl -a x64 -D Version="$version" -D ProductCode="$product_code" -D SourceDir="$files" \
  -o "$output" pelvaro.wxs

queries=()
for entry in PelvaroExe:pelvaro.exe TestServerExe:brenvad-testserver.exe; do
  id=${entry%%:*}
  file_version=$(file_version "$files/${entry#*:}")
  queries+=(-q "UPDATE \`File\` SET \`Version\` = '$file_version' WHERE \`File\` = '$id'"
            -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = '$id'")
done
# msidbFeatureAttributesDisallowAdvertise 8, msidbFeatureAttributesUIDisallowAbsent 16.
queries+=(-q "UPDATE \`Feature\` SET \`Attributes\` = 24 WHERE \`Feature\` = 'Pelvaro'"
          -q "UPDATE \`Feature\` SET \`Attributes\` = 8 WHERE \`Feature\` = 'TestServer'")
secure_added="INSTALLDIR;PELVARO_COMMAND_LINE_INSTALLDIR"
secure=$(msiinfo export "$output" Property | tr -d '\r' | sed -n 's/^SecureCustomProperties\t//p')
if [ -n "$secure" ]; then
  queries+=(-q "UPDATE \`Property\` SET \`Value\` = '$secure;$secure_added' WHERE \`Property\` = 'SecureCustomProperties'")
else
  queries+=(-q "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('SecureCustomProperties', '$secure_added')")
fi
# msibuild sets the subject, author and template along with the package
# code: they stay as wixl wrote them.
summary() {
  msiinfo suminfo "$output" | sed -n "s/^$1: //p"
}
package_code=$(name_guid "Pelvaro $version $product_code $(cd "$files" && sha256sum -- * | sha256sum) $(sha256sum pelvaro.wxs pelvaro.ico | sha256sum)")
frozen_clock msibuild "$output" "${queries[@]}" \
  -s "$(summary Subject)" "$(summary Author)" "$(summary Template)" "{$package_code}"
echo "Built $output"
