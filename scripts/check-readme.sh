#!/usr/bin/env bash
# Keeps the commands of the README and of the docs pages it links from going
# stale unseen. Every command those pages show stands in a ```sh block, and
# the list below says where each one runs: here, or in a line of a script
# that .ci/run runs. The check fails on a command the list lacks, on a listed
# command no page shows any longer and on a listed line its script no longer
# holds, and on a link of the README or of docs/ to a file or heading that is
# not there; then it runs the commands that nothing else runs, as the pages
# write them (sudo left out when run as root). The test commands among them run the unit tests
# alone: scripts/test.sh has run the whole suite on the same build. The
# scripts/run.sh commands run on a free port, in the README's own form for
# it, so that a program holding a fixed port cannot fail the check; the
# default port is checked in the script and the README instead.
#   bash scripts/check-readme.sh      (as root or through sudo; after scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

# Command ==> "here", or "FILE: TEXT" for a line of FILE that holds TEXT.
# The Windows check runs the programs docs/building.md starts from
# build-windows/ as the installer put them.
exercised=$(cat <<'EOF'
bash scripts/run.sh ==> here
bash scripts/test.sh ==> .ci/run: bash scripts/test.sh
PELVARO_QUICK=1 bash scripts/test.sh ==> here
bash scripts/run.sh --port 9444 --interval 0.5 ==> here
bash scripts/install-deps.sh wine ==> here
bash scripts/build-windows.sh ==> .ci/run: bash scripts/build-windows.sh
wine build-windows/brenvad-testserver.exe & ==> scripts/check-windows-packages.sh: wine "$install_dir/brenvad-testserver.exe"
wine build-windows/pelvaro.exe ==> scripts/check-windows-packages.sh: wine "$install_dir/pelvaro.exe"
bash scripts/check-windows-packages.sh ==> .ci/run: bash scripts/check-windows-packages.sh
bash scripts/screenshot.sh ==> here
bash scripts/fuzz.sh 600 ==> scripts/test.sh: bash scripts/fuzz.sh "${PELVARO_FUZZ_SECONDS:-15}"
bash bench/run.sh ==> here
bash bench/flood.sh ==> here
bash scripts/package.sh ==> scripts/check-package.sh: mapfile -t debs < <(bash scripts/package.sh)
sudo apt-get install ./build-package/pelvaro_*.deb ==> scripts/check-package.sh: apt_get install -y "${installable[@]}"
sudo apt-get install ./build-package/brenvad-testserver_*.deb ==> scripts/check-package.sh: apt_get install -y "${installable[@]}"
man pelvaro ==> scripts/check-package.sh: man pelvaro |
man brenvad-testserver ==> scripts/check-package.sh: man brenvad-testserver |
sudo apt-get purge pelvaro brenvad-testserver ==> scripts/check-package.sh: apt_get purge -y pelvaro brenvad-testserver
bash scripts/check-package.sh ==> .ci/run: bash scripts/check-package.sh
cmake --preset release ==> here
cmake --build --preset release -j "$(nproc)" ==> here
sudo cmake --install build-release ==> here
sudo xargs -d '\n' rm -f -- < build-release/install_manifest.txt ==> here
cmake -S . -B build && cmake --build build -j "$(nproc)" ==> here
ctest --test-dir build --output-on-failure -j "$(nproc)" ==> here
cmake --preset default && cmake --build --preset default && ctest --preset default ==> here
bash scripts/install-deps.sh common debian test-build test-run display ==> here
EOF
)

# The anchors that PAGE's headings give, as the repository's web view makes
# them: lower case, punctuation left out, spaces as hyphens.
anchors_of() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}
# Every link of the README and of docs/ to a file of the tree names one that
# is there, and one to a heading names a heading of its page.
for page in README.md docs/*.md; do
  for link in $(grep -oE '\]\([^) ]+\)' "$page" | sed -e 's/^](//' -e 's/)$//'); do
    case $link in http://* | https://* | mailto:*) continue ;; esac
    file=${link%%#*} anchor=
    [ "$file" = "$link" ] || anchor=${link#*#}
    target=$page
    [ -z "$file" ] || target=$(dirname "$page")/$file
    [ -e "$target" ] || fail "$page links $link, which is not there"
    [ -z "$anchor" ] || grep -qxF -- "$anchor" <<<"$(anchors_of "$target")" ||
      fail "$page links $link, but $target has no such heading"
  done
done
echo "every link of the README and of docs/ leads to a file and heading that are there"

# The pages whose commands are checked: the README and the docs pages it
# links, but the deployment guide, whose lines show an IT department's own
# files and servers.
mapfile -t pages < <(echo README.md
  grep -oE '\]\(docs/[a-z-]+\.md[)#]' README.md | sed -e 's/^](//' -e 's/.$//' | sort -u | grep -vxF docs/windows-deployment.md)
shown=$(for page in "${pages[@]}"; do awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0; next } inside && NF' "$page"; done)
listed=$(sed 's/ ==> .*//' <<<"$exercised")
while IFS= read -r command; do
  grep -qxF -- "$command" <<<"$listed" || fail "the pages show '$command', which nothing here runs; list it"
done <<<"$shown"
while IFS= read -r command; do
  grep -qxF -- "$command" <<<"$shown" || fail "'$command' is listed, but no page shows it any longer"
done <<<"$listed"
# A command in the running text must be one of the blocks' too.
prose=$(for page in "${pages[@]}"; do awk '/^```/ { inside = !inside; next } !inside' "$page"; done |
  grep -oE '`(bash|sudo|man) [^`]*`' | tr -d '`' || true)
while IFS= read -r command; do
  [ -z "$command" ] || grep -qxF -- "$command" <<<"$shown" || fail "the text names '$command', which no block shows"
done <<<"$prose"
while IFS= read -r entry; do
  where=${entry#* ==> }
  [ "$where" = here ] && continue
  file=${where%%: *} text=${where#*: }
  # Read whole, without a pipe: grep -q ends at the first match, and the
  # pipe's writers would then fail, under pipefail, at random.
  grep -qF -- "$text" <<<"$(sed -e 's/^[[:space:]]*//' -e '/^#/d' "$file")" || fail "$file no longer runs '$text'"
done <<<"$exercised"
echo "every command of ${pages[*]} is run here or by .ci/run"
# The package groups that SCRIPT installs when they are missing, its own and
# those of the scripts it runs, sorted, one a line: the words after each
# install-deps.sh. With --wx-only, scripts/build-windows.sh is read up to
# where that option makes it stop.
script_groups() {
  local script=$1 option=${2:-}
  { sed -e 's/^[[:space:]]*//' -e '/^#/d' "$script" |
      if [ "$option" = --wx-only ]; then sed '/= --wx-only ] && exit/q'; else cat; fi |
      { grep -oE '(install-deps\.sh"?|bash (scripts|bench)/[a-z-]+\.sh)( +[^ ;|&<>$"'"'"'()][^ ;|&<>]*)*' || true; } |
      sed 's/^bash //' |
      while read -r call words; do
        case $call in
          *install-deps.sh*) printf '%s\n' $words | grep -v -e '^-' -e '^$' || true ;;
          "$script") ;;
          *) script_groups "$call" "$(printf '%s\n' $words | grep -x -- --wx-only || true)" ;;
        esac
      done; } | sort -u
}

# The list of what each script installs, in docs/building.md: it points to
# the package list, has a row for every script the checked pages run, each
# naming exactly the groups the script installs, a script named in a row
# standing for what that one installs; and every group of the package list is
# installed by one of them.
installs_page=docs/building.md
section=$(sed -n '/^## What each script installs$/,/^## /p' "$installs_page")
grep -qF "(../$pelvaro_package_list)" <<<"$section" ||
  fail "the list of what each script installs in $installs_page does not point to $pelvaro_package_list"
rows=$(grep -E '^\| `[a-z/-]+\.sh` \|' <<<"$section")
for script in $(cat "${pages[@]}" | grep -oE 'bash (scripts|bench)/[a-z-]+\.sh' | sed 's/^bash //' | sort -u); do
  [ "$script" = scripts/install-deps.sh ] || grep -qF "| \`$script\` |" <<<"$rows" ||
    fail "the list of what each script installs has no row for $script"
done
installed=
while IFS= read -r row; do
  script=$(cut -d '`' -f 2 <<<"$row")
  named=$(cut -d '|' -f 3 <<<"$row" | grep -oE '`[^`]+`' | tr -d '`' |
    while read -r name; do
      if [[ $name == *.sh ]]; then script_groups "$name"; else echo "$name"; fi
    done | sort -u)
  installs=$(script_groups "$script")
  [ "$named" = "$installs" ] || fail "$installs_page's row for $script names $(tr '\n' ' ' <<<"$named"), but it installs $(tr '\n' ' ' <<<"$installs")"
  installed+="$installs"$'\n'
done <<<"$rows"
for group in $(sort -u <<<"$installed"); do
  grep -qxF -- "$group" <<<"$(package_groups)" || fail "scripts install the group $group, which $pelvaro_package_list lacks"
done
for group in $(package_groups); do
  grep -qxF -- "$group" <<<"$installed" || fail "no script installs the group $group of $pelvaro_package_list"
done
echo "$installs_page names the package groups each script installs, and every group is installed"

as_written() {
  local command=$1
  [ "$(id -u)" -eq 0 ] && command=${command#sudo }
  echo "== $command"
  bash -c "$command" </dev/null
}

# The port that scripts/run.sh gives the test server before the arguments,
# which a --port among them overrides.
default_port=$(sed -n 's|^exec 3< <(exec "$build_dir/brenvad-testserver" --port \([0-9]*\) "$@" 2>&1)$|\1|p' scripts/run.sh)
[ -n "$default_port" ] || fail "scripts/run.sh no longer starts the test server on a port of its own ahead of the arguments"
# The README names that port wherever it says what scripts/run.sh starts, and
# Pelvaro's prompt proposes it.
for text in "starts the test server on 127.0.0.1:$default_port," "\`127.0.0.1\` and \`$default_port\`" \
  "127.0.0.1:$default_port: Address already in use"; do
  grep -qF -- "$text" <<<"$(tr '\n' ' ' <README.md)" || fail "the README no longer says '$text'"
done
grep -qF "wxGetTranslation(\"$default_port\")" src/server_prompt.cpp ||
  fail "Pelvaro's port prompt no longer proposes $default_port, the port scripts/run.sh uses"
# The README's own form for a free port.
free_port_option="--port 0"
grep -qF "\`$free_port_option\` picks a free port" README.md || fail "the README no longer says that '$free_port_option' picks a free port"
echo "scripts/run.sh, the README and Pelvaro's prompt agree on port $default_port"

# COMMAND with its port, or the default one, moved to a free port.
on_a_free_port() {
  local command=$1
  if [[ $command =~ --port\ [0-9]+ ]]; then
    echo "${command/${BASH_REMATCH[0]}/$free_port_option}"
  else
    echo "$command $free_port_option"
  fi
}

# Starts scripts/run.sh as COMMAND on an X server of its own, waits for
# Pelvaro's first prompt, stops it all, and checks that the test server
# listened on 127.0.0.1 and a port of the system's choosing, and that the
# script named that port.
check_run() {
  local command=$1 log address port
  log=$(mktemp)
  echo "== $command"
  bash scripts/with-own-display.sh bash -c '
    . scripts/lib.sh
    setsid bash -c "$1" >"$2" 2>&1 </dev/null &
    leader=$!
    wait_for_prompt 600 "$leader" >/dev/null || { kill -- -"$leader" 2>/dev/null; exit 1; }
    kill -- -"$leader"
    wait "$leader" || true
  ' _ "$command" "$log" </dev/null || { cat "$log" >&2; fail "'$command' did not bring up Pelvaro's prompt"; }
  address=$(listening_address "$(grep -m 1 'listening on' "$log")") ||
    { cat "$log" >&2; fail "'$command' started no server"; }
  port=${address#127.0.0.1 }
  [ "$port" != "$address" ] && [ "$port" != 0 ] && [ "$port" != "$default_port" ] ||
    { cat "$log" >&2; fail "'$command' started no server on 127.0.0.1 and a free port"; }
  grep -qF "enter 127.0.0.1 and $port." "$log" || { cat "$log" >&2; fail "'$command' did not say which port to enter"; }
  rm -f "$log"
}

bash scripts/install-deps.sh display package
export NO_AT_BRIDGE=1
# ctest runs the tests one at a time unless told otherwise; the results are the
# same either way, and on a small machine the serial run takes minutes.
CTEST_PARALLEL_LEVEL=$(pelvaro_jobs)
export CTEST_PARALLEL_LEVEL
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The test commands run as typed, with the unit label added by a
# ctest first on the path; a filter that left no test would fail.
mkdir "$work/bin"
printf '#!/bin/sh\nexec %s "$@" -L unit --no-tests=error\n' "$(command -v ctest)" >"$work/bin/ctest"
chmod +x "$work/bin/ctest"
export PATH=$work/bin:$PATH

while IFS= read -r entry; do
  command=${entry%% ==> *}
  [ "${entry#* ==> }" = here ] || continue
  case $command in
    "bash scripts/run.sh"*)
      check_run "$(on_a_free_port "$command")"
      ;;
    "bash scripts/screenshot.sh")
      # Into a scratch folder, so that the README's pictures stay as committed.
      as_written "$command $work"
      for picture in screenshot.png screenshot-150.png screenshot-windows-150.png; do
        file "$work/$picture" | grep -q "PNG image data" || fail "'$command' took no $picture"
      done
      ;;
    "sudo cmake --install build-release")
      as_written "$command"
      installed=$(cat build-release/install_manifest.txt)
      grep -q '/bin/pelvaro$' <<<"$installed" || fail "'$command' installed no pelvaro"
      while IFS= read -r path; do
        [ -f "$path" ] || fail "'$command' lists $path, which is not there"
      done <<<"$installed"
      ;;
    "sudo xargs"*install_manifest.txt)
      as_written "$command"
      while IFS= read -r path; do
        [ ! -e "$path" ] || fail "'$command' left $path"
      done <<<"$installed"
      ;;
    *)
      as_written "$command"
      ;;
  esac
done <<<"$exercised"
echo "README and docs check passed"
