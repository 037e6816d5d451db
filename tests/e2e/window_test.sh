#!/usr/bin/env bash
# The real veldor window end to end: starts Xvfb on a free display, runs veldor in a window
# (--silent, --screenshot, drive C: a temporary directory), types into it with xdotool and checks
# that the keys arrived and the page was shown:
#   - on a 1366 x 768 screen the window (no --scale) is 921 x 691 (4:3 in 90 % of the height),
#     wholly on screen, drawn without a GL driver loaded;
#   - the window appears and veldor waits on its version page ("HIT any key to continue...");
#   - a space brings the help page with the load question, where veldor waits again;
#   - Alt-A, Alt-1, Shift-Left and Backspace each arrive once, so that "Q" and Enter then end it
#     with status 0, which only the typed keys can do;
#   - its screenshot is a 640 x 350 PNG showing the help page (background and text colours);
#   - a second run loads a map and adds a point; closing its window brings the quit question, and
#     closes in the quit dialogue answer nothing: y, y and Enter then save the map under its name;
#   - a third run on its version page ends on a SIGTERM.
# Installs nothing (./test installs xvfb, xauth and xdotool); skips only when Xvfb or xdotool is
# absent. Every wait is bounded.
# Usage: window_test.sh PATH-TO-VELDOR
set -euo pipefail

veldor=${1:?usage: window_test.sh PATH-TO-VELDOR}
[ -x "$veldor" ] || { echo "FAIL: $veldor is not an executable"; exit 1; }
veldor=$(cd "$(dirname "$veldor")" && pwd)/$(basename "$veldor")
source "$(dirname "$0")/xvfb_session.sh"
fail_logs=("$work/veldor.log" "$work/xvfb.log")

veldor_running() { kill -0 "$program_pid" 2>/dev/null; }

start_xvfb 1366x768

mkdir "$work/drive"
(cd "$work/drive" && exec "$veldor" --silent --screenshot "$work/shot.png" --drive "C=$work/drive") \
  >"$work/veldor.log" 2>&1 &
program_pid=$!

window=""
find_window() {
  veldor_running || fail "veldor ended before a key was typed"
  window=$(xdotool search --onlyvisible --name '^VELDOR$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ]
}
wait_for 20 find_window || fail "no visible VELDOR window within 20 s"

# On a laptop's 1366 x 768 screen the window takes 90 % of the height at 4:3 and lies wholly on
# the screen.
geometry=$(timeout 10 xdotool getwindowgeometry --shell "$window") || fail "no window geometry"
eval "$geometry"
[ "$WIDTH" = 921 ] && [ "$HEIGHT" = 691 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 921x691"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "window at ${X},${Y} (${WIDTH}x${HEIGHT}) does not lie on the 1366x768 screen"
# The software renderer draws the page: no GL library is loaded into the program.
gl_libraries=$(grep -oE '[^/ ]*(libGL|libEGL|_dri\.so)[^/ ]*$' "/proc/$program_pid/maps" |
  sort -u | tr '\n' ' ') || true
[ -z "$gl_libraries" ] || fail "GL libraries are loaded: $gl_libraries"

# Keys go to the focused window through the XTEST extension, as a keyboard's would.
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5
veldor_running || fail "veldor ended on its version page without a key"
timeout 10 xdotool key --clearmodifiers space
sleep 1
veldor_running || fail "veldor ended after the first key instead of asking for a map"
# Chords that give their key text through the key table must arrive once, not also as text
# input: at the load question Alt-A and Alt-1 echo nothing and Shift-Left types "4", which
# Backspace takes back, so the answer is "Q" only when no key came twice.
for chord in alt+a alt+1 shift+Left BackSpace; do
  timeout 10 xdotool key --clearmodifiers "$chord"
  sleep 0.1
done
timeout 10 xdotool type --delay 50 Q
timeout 10 xdotool key Return

status=""
if wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null"; then
  wait "$program_pid" && status=0 || status=$?
  program_pid=""
else
  fail "veldor still runs 20 s after Q and Enter: a typed key did not arrive, or arrived twice"
fi
[ "$status" = 0 ] || fail "veldor ended with status $status, expected 0"

[ -s "$work/shot.png" ] || fail "no screenshot written"
# PNG signature, then the IHDR chunk: width and height as 4-byte big-endian numbers.
header=$(od -An -tx1 -N 24 "$work/shot.png" | tr -d ' \n')
[ "${header:0:16}" = 89504e470d0a1a0a ] || fail "the screenshot is not a PNG"
width=$((16#${header:32:8}))
height=$((16#${header:40:8}))
[ "$width" = 640 ] && [ "$height" = 350 ] || fail "screenshot is ${width}x${height}, expected 640x350"

# Not blank: the help page has its background and its text in other colours.
if command -v python3 >/dev/null 2>&1; then
  read -r colours _ < <(python3 "$(dirname "$0")/page_colours.py" "$work/shot.png")
  [ "$colours" -ge 2 ] || fail "the screenshot is blank (only $colours colour)"
else
  size=$(stat -c %s "$work/shot.png")
  [ "$size" -gt 4000 ] || fail "the screenshot is blank ($size bytes)"
fi

# Closing the window is the quit key where veldor waits for a command: on the map page the quit
# question comes up. In the quit dialogue's questions a close is no key at all: each question
# stays for the key typed after the close.
if ! command -v python3 >/dev/null 2>&1; then
  echo "window test passed (window close skipped: no python3): window $window took the keys"
  exit 0
fi

# A two-point map of our own for the map page.
printf '%s\r\n' '39.5,""' '77,""' '900,"Pixels per degree"' '38.94444,"LAT of CENTER"' \
  '76.16,"LON of CENTER"' '33.33333,"Map range from center"' '1,"Reserved"' ASCII '0,0' \
  ' 11 ,Shore' '900,80' '940,200' ' 0,-1' '0,Labels begin here' >"$work/drive/SHORE.MAP"
cp "$work/drive/SHORE.MAP" "$work/shore-before.map"
(cd "$work/drive" && exec "$veldor" --silent --drive "C=$work/drive") >"$work/veldor.log" 2>&1 &
program_pid=$!
wait_for 20 find_window || fail "no visible VELDOR window within 20 s (second run)"
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window (second run)"
load_map SHORE
sleep 1
veldor_running || fail "veldor ended on loading SHORE.MAP"
# A point added at the cursor, so that the quit dialogue offers to save.
timeout 10 xdotool key --clearmodifiers alt+a
sleep 0.5
close_window "$window" || fail "cannot send the window close request"
sleep 1
veldor_running || fail "closing the window ended veldor without the quit question"
# "Really quit", "SAVE NOW? (Y)" and the file name, each after a close that must not answer it:
# y, y and Enter save the map under its own name and end veldor.
for key in y y Return; do
  close_window "$window" || fail "cannot send the window close request"
  sleep 0.5
  veldor_running || fail "a window close in the quit dialogue ended veldor"
  timeout 10 xdotool key --clearmodifiers "$key"
  sleep 0.5
done
if wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null"; then
  wait "$program_pid" && status=0 || status=$?
  program_pid=""
else
  fail "veldor still runs 20 s after the quit dialogue was answered: a close was taken as a key"
fi
[ "$status" = 0 ] || fail "veldor ended with status $status after the window close, expected 0"
written=$(ls "$work/drive")
[ "$written" = SHORE.MAP ] || fail "the drive holds '$written', expected SHORE.MAP alone: a close typed into the file name"
! cmp -s "$work/drive/SHORE.MAP" "$work/shore-before.map" || fail "SHORE.MAP was not saved"

# A SIGTERM (a shutdown, kill) ends veldor even while a page waits for a key, where a window
# close is no key: the signal is not turned into a close.
(cd "$work/drive" && exec "$veldor" --silent --drive "C=$work/drive") >"$work/veldor.log" 2>&1 &
program_pid=$!
wait_for 20 find_window || fail "no visible VELDOR window within 20 s (third run)"
kill -TERM "$program_pid"
wait_for 10 bash -c "! kill -0 $program_pid 2>/dev/null" ||
  fail "veldor still runs 10 s after a SIGTERM on its version page"
program_pid=""

echo "window test passed: window $window took the keys, veldor ended 0, screenshot" \
  "${width}x${height}; closing the window asked to quit and answered no question; SIGTERM ended it"
