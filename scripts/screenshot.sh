#!/usr/bin/env bash
# Takes the README's pictures of the ZVEI page after a short scripted session
# with the bundled test server, each on a virtual display (Xvfb) of its own:
#   screenshot.png              Debian at the default text size
#   screenshot-150.png          Debian with text half again as large
#   screenshot-windows-150.png  the Windows build under Wine at 150 %
#   bash scripts/screenshot.sh [DIR]   writes them into DIR (default docs/)
# Each picture is taken only once the page that was clicked is read back as
# the ZVEI page (through AT-SPI on Debian, from the tab control under Wine),
# and Wine's own notification area, a window of its own on a display without
# one, is moved off Pelvaro's window first; otherwise the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

bash scripts/install-deps.sh display screenshot wine
bash scripts/build.sh
bash scripts/build-windows.sh --programs >/dev/null
build_dir=$(realpath "${PELVARO_BUILD_DIR:-build}")
windows_dir=$(realpath "${PELVARO_WINDOWS_BUILD_DIR:-build-windows}")
mkdir -p "${1:-docs}"
out_dir=$(realpath "${1:-docs}")
scenario=$(realpath docs/screenshot-scenario.txt)
work=$(mktemp -d /tmp/pelvaro-screenshot.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Prints the label of the selected tab of the first tab control in the
# window titled ARGUMENT, in UTF-8: the label is read from the tab control's
# own process, through memory allocated there.
cat >"$work/selected-tab.c" <<'SOURCE'
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

/* wxWidgets registers the tab control's class again under a name of its own. */
static BOOL CALLBACK find_tab_control(HWND window, LPARAM found) {
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) &&
      (lstrcmpiW(name, WC_TABCONTROLW) == 0 || lstrcmpiW(name, L"_wx_SysTabCtl32") == 0)) {
    *(HWND *)found = window;
    return FALSE;
  }
  return TRUE;
}

int main(int argc, char **argv) {
  HWND top = argc == 2 ? FindWindowA(NULL, argv[1]) : NULL, tabs = NULL;
  if (!top) return 2;
  EnumChildWindows(top, find_tab_control, (LPARAM)&tabs);
  int selected = tabs ? (int)SendMessageW(tabs, TCM_GETCURSEL, 0, 0) : -1;
  if (selected < 0) return 3;
  DWORD pid;
  GetWindowThreadProcessId(tabs, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  char *remote = process ? VirtualAllocEx(process, NULL, 4096, MEM_COMMIT, PAGE_READWRITE) : NULL;
  if (!remote) return 4;
  wchar_t label[256] = {0};
  TCITEMW item = {0};
  item.mask = TCIF_TEXT;
  item.pszText = (wchar_t *)(remote + sizeof item);
  item.cchTextMax = 255;
  char text[1024];
  if (!WriteProcessMemory(process, remote, &item, sizeof item, NULL) ||
      !SendMessageW(tabs, TCM_GETITEMW, selected, (LPARAM)remote) ||
      !ReadProcessMemory(process, remote + sizeof item, label, sizeof label - sizeof label[0], NULL) ||
      !WideCharToMultiByte(CP_UTF8, 0, label, -1, text, sizeof text, NULL, NULL))
    return 5;
  printf("%s\n", text);
  return 0;
}
SOURCE
x86_64-w64-mingw32-gcc-posix -O2 -o "$work/selected-tab.exe" "$work/selected-tab.c" -lcomctl32

# The same through AT-SPI for the GTK build: the names of the selected tabs
# of pelvaro's tab rows.
cat >"$work/selected-tab.py" <<'SOURCE'
import pyatspi

for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "pelvaro":
        for tabs in pyatspi.findAllDescendants(app, lambda o: o.getRole() == pyatspi.ROLE_PAGE_TAB_LIST):
            selection = tabs.querySelection()
            for index in range(selection.nSelectedChildren):
                print(selection.getSelectedChild(index).name)
SOURCE

# Runs inside the display: the test server ($1, a command line) plays the
# scenario, the client ($2) is started and its prompts answered, then the
# ZVEI tab, right of "Communicate" at the place $4 ("X Y"), is clicked and,
# once the selected page reads back as ZVEI (the command $5), the window is
# saved as $3. With $6 set to "tray", Wine shows its own notification area,
# a window that comes with the first notification.
take='
  set -euo pipefail
  . scripts/lib.sh
  server=$1 client=$2 out=$3 tab=$4 selected_page=$5 tray=${6:-}
  log=$(mktemp)
  $server --port 0 --script "$SCENARIO" >"$log" 2>&1 &
  server_pid=$!
  $client >/dev/null 2>&1 &
  client_pid=$!
  trap "kill $client_pid $server_pid 2>/dev/null || true; rm -f $log" EXIT
  port=$(listening_port "$log" 120)
  answered=
  for answer in 127.0.0.1 "$port"; do
    prompt=$(wait_for_prompt 120 "$client_pid" "$answered")
    answer_prompt "$prompt" "$answer"
    answered=$prompt
  done
  wid=$(wait_for_main_window 120 "$client_pid")
  until grep -q "client .* connected" "$log"; do sleep 0.2; done
  # The visible windows that lie over Pelvaro'"'"'s, one a line, but for one
  # as large as the screen: Wine'"'"'s desktop, under them all.
  windows_over_pelvaro() {
    local other left top right bottom screen_width screen_height X Y WIDTH HEIGHT WINDOW SCREEN
    read -r screen_width screen_height < <(xdotool getdisplaygeometry)
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
    for other in $(xdotool search --onlyvisible --maxdepth 1 --name "" 2>/dev/null || true); do
      [ "$other" != "$wid" ] || continue
      eval "$(xdotool getwindowgeometry --shell "$other")"
      [ "$WIDTH" -lt "$screen_width" ] || [ "$HEIGHT" -lt "$screen_height" ] || continue
      [ "$X" -lt "$right" ] && [ "$((X + WIDTH))" -gt "$left" ] && [ "$Y" -lt "$bottom" ] &&
        [ "$((Y + HEIGHT))" -gt "$top" ] && echo "$other"
    done
  }
  if [ -n "$tray" ]; then
    # The scenario'"'"'s alarms arrive while the Communicate page is shown, so
    # Pelvaro notifies: Wine'"'"'s notification area appears, at the top left.
    wait_for_window "^Wine System Tray\$" 60 "$client_pid" >/dev/null ||
      { echo "Wine showed no notification area" >&2; exit 1; }
  fi
  # The scenario takes under a second; the pages fill meanwhile.
  sleep 2
  # Wine'"'"'s notification area and its balloons, over the tab row, go to the
  # bottom right corner, away from the window; later balloons come there.
  for other in $(windows_over_pelvaro); do
    eval "$(xdotool getwindowgeometry --shell "$other")"
    read -r screen_width screen_height < <(xdotool getdisplaygeometry)
    xdotool windowmove --sync "$other" $((screen_width - WIDTH)) $((screen_height - HEIGHT))
  done
  xdotool mousemove --window "$wid" $tab click 1
  deadline=$((SECONDS + 10))
  until [ "$(sh -c "$selected_page" 2>/dev/null | tr -d "\r")" = ZVEI ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      { echo "the click at $tab showed the page \"$(sh -c "$selected_page" 2>/dev/null | tr -d "\r")\", not ZVEI" >&2; exit 1; }
    sleep 0.2
  done
  sleep 1
  for other in $(windows_over_pelvaro); do
    echo "the window \"$(xdotool getwindowname "$other")\" $(xdotool getwindowgeometry "$other" | tr -s "\n " " ") lies over Pelvaro'"'"'s" >&2
    exit 1
  done
  import -window "$wid" "$out"
  echo "wrote $out"
'
export SCENARIO=$scenario

# On an accessibility bus of its own, which the page is read back through.
unset NO_AT_BRIDGE
for shot in "1 screenshot.png 155 18" "1.5 screenshot-150.png 232 27"; do
  read -r scale name tab_x tab_y <<<"$shot"
  GDK_DPI_SCALE=$scale timeout 120 bash scripts/with-own-display.sh -s "-screen 0 1024x768x24" \
    dbus-run-session -- bash -c "$take" _ "$build_dir/brenvad-testserver" "$build_dir/pelvaro" "$out_dir/$name" \
    "$tab_x $tab_y" "/usr/bin/python3 $work/selected-tab.py"
done

# Wine in a prefix of its own at 150 % (LogPixels 144), unrandomised for the
# reason scripts/test-windows.sh gives.
use_own_wine_prefix "$work"
trap 'stop_wine_prefix; rm -rf "$work"' EXIT
export NO_AT_BRIDGE=1
timeout 300 bash scripts/with-own-display.sh -s "-screen 0 1024x768x24" setarch -R bash -c '
  . scripts/lib.sh
  start_wine_prefix
  wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
  timeout 120 wineserver -w
  bash -c "$1" _ "wine $2/brenvad-testserver.exe" "wine $2/pelvaro.exe" "$3" "160 16" "wine $4 \"brenvad Pelvaro\"" tray
' _ "$take" "$windows_dir" "$out_dir/screenshot-windows-150.png" "$work/selected-tab.exe"
