#!/usr/bin/env bash
# Installs the Debian packages of the groups named that are not installed
# yet; scripts/debian-packages.txt lists each group's packages.
#   bash scripts/install-deps.sh GROUP...
#   bash scripts/install-deps.sh --list GROUP...   prints the packages instead
set -euo pipefail
. "$(dirname "$0")/lib.sh"

list=
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
packages=$(group_packages "$@")
if [ -n "$list" ]; then
  echo "$packages"
  exit 0
fi

missing=()
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
