#!/usr/bin/env bash
# Signs Windows programs, installers and MSIs in place with Authenticode,
# through osslsigncode, with the certificate and key in the PKCS#12 file
# $PELVARO_SIGN_PKCS12, whose password is $PELVARO_SIGN_PASSWORD; with a
# time stamp from $PELVARO_SIGN_TIMESTAMP_URL (RFC 3161) when that is set,
# so that the signature stays valid after the certificate expires.
#   bash scripts/sign-windows.sh FILE...
# scripts/build-windows.sh and the packaging step call it.
set -euo pipefail

: "${PELVARO_SIGN_PKCS12:?the PKCS#12 file to sign with}"
: "${PELVARO_SIGN_PASSWORD?the password of $PELVARO_SIGN_PKCS12}"
[ -r "$PELVARO_SIGN_PKCS12" ] || { echo "sign-windows: cannot read $PELVARO_SIGN_PKCS12" >&2; exit 1; }
timestamp=()
[ -z "${PELVARO_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$PELVARO_SIGN_TIMESTAMP_URL")

for file in "$@"; do
  signed=$file.signed
  # The password goes through a pipe, not the command line, which other
  # users of the machine can read.
  osslsigncode sign -pkcs12 "$PELVARO_SIGN_PKCS12" -readpass <(printf '%s' "$PELVARO_SIGN_PASSWORD") \
    -h sha256 -n "Pelvaro" "${timestamp[@]}" -in "$file" -out "$signed" >/dev/null ||
    { rm -f "$signed"; echo "sign-windows: could not sign $file" >&2; exit 1; }
  mv "$signed" "$file"
  echo "Signed $file"
done
