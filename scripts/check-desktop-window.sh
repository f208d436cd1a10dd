#!/usr/bin/env bash
# Starts PROGRAM on the current X display, accepts its start-up prompts and
# checks its main window as a desktop sees it: the window class names the
# desktop entry DESKTOP_FILE (StartupWMClass), and the icon comes at the sizes
# panels and task switchers ask for. Run it on an X server, such as with-own-display.sh gives.
#   bash scripts/check-desktop-window.sh PROGRAM DESKTOP_FILE
set -euo pipefail
. "$(dirname "$0")/lib.sh"
program=$1 desktop_file=$2

# What the program prints is kept, and shown if the check fails.
output=$(mktemp)
fail_details() {
  echo "output of $program:"
  cat "$output"
}

NO_AT_BRIDGE=1 "$program" >"$output" 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -f "$output"' EXIT

# Each prompt is answered with its default; the window opens after the second.
answered=
for _ in address port; do
  prompt=$(wait_for_prompt 60 "$app" "$answered") || fail "no prompt within 60 s, or $program ended"
  answer_prompt "$prompt"
  answered=$prompt
done
main=$(wait_for_main_window 60 "$app") || fail "no main window within 60 s, or $program ended before it opened"

wanted_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[ -n "$wanted_class" ] || fail "$desktop_file has no StartupWMClass"
[ "$class" = "$wanted_class" ] || fail "window class '$class', desktop entry says '$wanted_class'"

# GTK hands the window manager every size up to 128 pixels; larger views
# take the icon from the desktop entry.
sizes=$(xprop -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -d '()' | sort -u)
for size in 16 22 24 32 48 64 128; do
  grep -qx "Icon $size x $size" <<<"$sizes" || fail "the window's icon lacks ${size}x$size"
done
echo "window check passed: class $class, icon sizes 16 to 128"
