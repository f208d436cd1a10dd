#!/usr/bin/env bash
# Makes a throwaway self-signed code-signing certificate, valid for two days,
# as DIR/pelvaro-test.pfx, protected by $PELVARO_SIGN_PASSWORD, for checking
# the signing path of scripts/build-windows.sh. Windows trusts nothing it
# signs; a site signs with a certificate of its own.
#   PELVARO_SIGN_PASSWORD=... bash scripts/make-test-certificate.sh DIR
set -euo pipefail
dir=${1:?the folder to write the certificate into}
: "${PELVARO_SIGN_PASSWORD:?the password for the .pfx}"
bash "$(dirname "$0")/install-deps.sh" signing
mkdir -p "$dir"
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -nodes -subj "/CN=Pelvaro throwaway test signing" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$dir/pelvaro-test.key" -out "$dir/pelvaro-test.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$dir/pelvaro-test.key" -in "$dir/pelvaro-test.pem" \
  -passout env:PELVARO_SIGN_PASSWORD -out "$dir/pelvaro-test.pfx"
rm -f "$dir/pelvaro-test.key"
echo "$dir/pelvaro-test.pfx"
