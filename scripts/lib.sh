# Shell functions shared by the packaging and Windows scripts. Source it:
#   . "$(dirname "$0")/lib.sh"

# Parallel jobs for builds: PELVARO_JOBS, or every processor.
pelvaro_jobs() {
  echo "${PELVARO_JOBS:-$(nproc)}"
}

# Runs a command as root, through sudo when not root already.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Dates everything a build writes into its packages from the last commit, as
# reproducible builds do, unless the caller set SOURCE_DATE_EPOCH already.
pelvaro_source_date_epoch() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$(dirname "${BASH_SOURCE[0]}")/.." log -1 --format=%ct)
  fi
  export SOURCE_DATE_EPOCH
}

# The strings of a Windows program's version information, one KEY=VALUE a
# line. wrestool (icoutils) extracts the resource; its keys and values are
# UTF-16 strings ended by NULs, each key right after its binary header.
version_strings() {
  wrestool -x --raw --type=16 "$1" | iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n' |
    awk -v keys=" CompanyName FileDescription FileVersion InternalName LegalCopyright OriginalFilename ProductName ProductVersion " '
      $0 == "" { next }
      key != "" { print key "=" $0; key = ""; next }
      { name = $0; sub(/^.*[^A-Za-z]/, "", name); if (name != "" && index(keys, " " name " ")) key = name }'
}
