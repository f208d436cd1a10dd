# Shell functions shared by the scripts. Source it:
#   . "$(dirname "$0")/lib.sh"

# Parallel jobs for builds and test runs: PELVARO_JOBS, or every processor.
pelvaro_jobs() {
  echo "${PELVARO_JOBS:-$(nproc)}"
}

# Runs a stage, a command, and says how long it took, so that a slow one
# shows; a stage that fails fails the caller as the command alone would.
#   stage COMMAND...
stage() {
  local start=$SECONDS
  "$@"
  echo "== stage '$*' took $((SECONDS - start)) s"
}

# Says what went wrong, named after the script, and ends it. A script that
# has more to show defines fail_details, which runs first.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  if declare -F fail_details >/dev/null; then
    fail_details >&2
  fi
  exit 1
}

# CTest's options for running a suite in parallel on pelvaro_jobs processors,
# one a line: a CTest file of that many "cpu" slots, written into the folder
# DIR, and room for 8 tests more than that. A test that keeps a
# processor busy takes a slot (tests/CMakeLists.txt), one that mostly waits
# takes none and runs beside them.
#   mapfile -t parallel < <(ctest_parallel_options DIR)
#   ctest ... "${parallel[@]}"
ctest_parallel_options() {
  local slots=$1/cpu-slots.json jobs
  jobs=$(pelvaro_jobs)
  printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "cpu": [ { "id": "0", "slots": %d } ] } ] }\n' \
    "$jobs" >"$slots"
  printf '%s\n' --resource-spec-file "$slots" -j "$((jobs + 8))"
}

# Cross-builds the test suite for Windows with the windows-tests preset, into
# the preset's own folder or DIR, against the cached wxMSW (built first when
# missing); builds only TARGET when one is named. The caller installs the
# package groups common, windows, windows-tests, wine and display first.
#   build_windows_tests [DIR] [TARGET]
build_windows_tests() {
  local dir=${1:-build-windows-tests} target=${2:-} wx_prefix
  local -a build=(--preset windows-tests)
  wx_prefix=$(bash scripts/build-windows.sh --wx-only | sed -n 's/^wxMSW: //p')
  if [ "$dir" = build-windows-tests ]; then
    PELVARO_WXMSW_PREFIX=$wx_prefix cmake --preset windows-tests
  else
    PELVARO_WXMSW_PREFIX=$wx_prefix cmake --preset windows-tests -B "$dir"
    build=("$dir")
  fi
  cmake --build "${build[@]}" -j "$(pelvaro_jobs)" ${target:+--target "$target"}
}

# Runs a command as root, through sudo when not root already.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "need root or sudo for: $*" >&2
    return 1
  fi
}

# Runs apt-get as root without questions. Another install may be running (a
# desktop updater, a second script): it waits up to 10 minutes for that one.
apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# The Debian package list, by group.
pelvaro_package_list=$(dirname "${BASH_SOURCE[0]}")/debian-packages.txt

# The groups of the package list, one a line.
package_groups() {
  sed -n 's/^\[\([a-z-]*\)\]$/\1/p' "$pelvaro_package_list"
}

# The packages of the groups named, one a line; fails on a group the list lacks.
group_packages() {
  local group
  for group in "$@"; do
    grep -qxF -- "$group" <<<"$(package_groups)" || { echo "no package group '$group' in $pelvaro_package_list" >&2; return 1; }
    awk -v group="[$group]" '/^\[/ { inside = ($0 == group); next } inside && /^[^#]/ && NF { print $1 }' "$pelvaro_package_list"
  done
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

# The file version of a Windows program as Windows Installer compares it,
# "MAJOR.MINOR.BUILD.REVISION", from the fixed part of its version
# information (VS_FIXEDFILEINFO): after its signature 0xFEEF04BD and a
# DWORD, the version's high and low DWORDs, little-endian, each two 16-bit
# numbers.
file_version() {
  local -a b
  local i
  read -r -a b < <(wrestool -x --raw --type=16 "$1" | od -An -v -tx1 | tr '\n' ' ')
  for ((i = 0; i + 15 < ${#b[@]}; i += 4)); do
    if [ "${b[i]}${b[i + 1]}${b[i + 2]}${b[i + 3]}" = bd04effe ]; then
      echo "$((16#${b[i + 11]}${b[i + 10]})).$((16#${b[i + 9]}${b[i + 8]})).$((16#${b[i + 15]}${b[i + 14]})).$((16#${b[i + 13]}${b[i + 12]}))"
      return 0
    fi
  done
  echo "$1 has no version information" >&2
  return 1
}

# Uses a Wine prefix of its own, DIR/prefix, for 64-bit programs, made at the
# first start. No Mono or Gecko, so that nothing is downloaded; no menu
# builder, so that Start menu entries do not become this machine's desktop
# entries.
use_own_wine_prefix() {
  export WINEPREFIX=$1/prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
}

# Makes the Wine prefix ready: Wine's server, services and desktop started
# once, detached from the caller's output; waits up to 5 minutes.
start_wine_prefix() {
  timeout 300 wineboot -i >/dev/null 2>&1 </dev/null
}

# Ends every Wine process of the prefix.
stop_wine_prefix() {
  wineserver -k 2>/dev/null || true
}

# "ADDRESS PORT" from the test server's first line, "brenvad-testserver
# listening on ADDRESS:PORT ...", an IPv6 address without its brackets; fails
# on any other line.
listening_address() {
  [[ $1 =~ ^brenvad-testserver\ listening\ on\ \[?([^]]*)\]?:([0-9]+)\  ]] || return 1
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

# Waits up to SECONDS for the test server's log LOG to say where it listens,
# and prints the port.
#   listening_port LOG SECONDS
listening_port() {
  local log=$1 deadline=$((SECONDS + $2)) address
  until address=$(listening_address "$(grep -m 1 'listening on' "$log")"); do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
  echo "${address#* }"
}

# Waits up to SECONDS for a visible window whose title matches the regular
# expression TITLE, other than the window EXCEPT, and prints its window id;
# gives up early when the process PID has ended.
#   wait_for_window TITLE SECONDS [PID] [EXCEPT]
wait_for_window() {
  local title=$1 deadline=$((SECONDS + $2)) pid=${3:-} except=${4:-none} window
  while :; do
    window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | grep -vxF -- "$except" | head -n 1 || true)
    [ -z "$window" ] || { echo "$window"; return 0; }
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# A prompt of Pelvaro's other than the one ANSWERED, which may linger unseen
# a moment: both prompts carry the same caption.
#   wait_for_prompt SECONDS [PID] [ANSWERED]
wait_for_prompt() {
  wait_for_window '^Connect \.\.\.$' "$@"
}

# Pelvaro's main window.
#   wait_for_main_window SECONDS [PID]
wait_for_main_window() {
  wait_for_window '^brenvad Pelvaro$' "$@"
}

# Answers the prompt WINDOW with TEXT, or with its default when none is given.
# Keys go one by one: Wine loses keys sent too fast.
answer_prompt() {
  local window=$1
  if [ $# -gt 1 ]; then
    xdotool windowfocus --sync "$window" key --delay 60 ctrl+a type --delay 60 "$2"
    xdotool key --delay 60 Return
  else
    xdotool windowfocus --sync "$window" key --delay 60 Return
  fi
}
