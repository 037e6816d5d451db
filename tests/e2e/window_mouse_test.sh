#!/usr/bin/env bash
# The host mouse in the real veldor window under Xvfb on a 1366 x 768 screen: a left click moves
# the cursor as the arrow keys move it there, a wheel turn at the page centre zooms as PgDn does,
# and a wheel turn elsewhere, a drag and a click give the same map and page as the same moves in
# a headless key script. Each run types the same keys around the moves, then adds a point at the
# cursor (Alt-A) and saves the map: runs that should agree must save the same file. First, a
# --scale too large for the screen is shrunk to fit it, with a note. Skips only when Xvfb or
# xdotool is absent. Every wait is bounded.
# Usage: window_mouse_test.sh PATH-TO-VELDOR SAMPLES-DIRECTORY
set -euo pipefail

veldor=${1:?usage: window_mouse_test.sh PATH-TO-VELDOR SAMPLES-DIRECTORY}
samples=${2:?usage: window_mouse_test.sh PATH-TO-VELDOR SAMPLES-DIRECTORY}
veldor=$(cd "$(dirname "$veldor")" && pwd)/$(basename "$veldor")
samples=$(cd "$samples" && pwd)
source "$(dirname "$0")/xvfb_session.sh"
fail_logs=("$work/veldor.log")
start_xvfb 1366x768

window=""
width=0
height=0
fresh_drive() {
  rm -rf "$work/drive"
  mkdir "$work/drive"
  cp "$samples/DEMO.MAP" "$work/drive/"
}

# run NAME ACTION: veldor on the demo map in a window; ACTION moves the cursor or zooms (by keys
# or mouse); Alt-A adds a point there, FILES Save writes $work/NAME.MAP, Q and Enter end it, and
# its last page is $work/NAME.png.
run() {
  local name=$1 action=$2
  fresh_drive
  (cd "$work/drive" && exec "$veldor" --silent --scale 1 --screenshot "$work/$name.png" \
    --drive "C=$work/drive") >"$work/veldor.log" 2>&1 &
  program_pid=$!
  window=""
  wait_for 20 find_window || fail "$name: no visible VELDOR window within 20 s"
  timeout 10 xdotool windowfocus --sync "$window" || fail "$name: cannot focus the window"
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$window")"
  width=$WIDTH
  height=$HEIGHT
  load_map DEMO
  sleep 1.5
  "$action"
  sleep 1
  timeout 10 xdotool key --clearmodifiers alt+a
  sleep 0.5
  timeout 10 xdotool type --delay 50 FS
  sleep 0.3
  timeout 10 xdotool type --delay 50 'C:\OUT.MAP'
  timeout 10 xdotool key Return
  sleep 1
  timeout 10 xdotool type --delay 50 Q
  sleep 0.3
  timeout 10 xdotool key Return
  if wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null"; then
    wait "$program_pid" || fail "$name: veldor ended with status $?"
    program_pid=""
  else
    fail "$name: veldor still runs 20 s after the quit"
  fi
  [ -s "$work/drive/OUT.MAP" ] || fail "$name: no map saved"
  cp "$work/drive/OUT.MAP" "$work/$name.MAP"
}

find_window() {
  kill -0 "$program_pid" 2>/dev/null || fail "veldor ended before a key was typed"
  window=$(xdotool search --onlyvisible --name '^VELDOR$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ]
}

# --scale 2 (1280 x 960) cannot fit the screen: the window is made smaller, lies on the screen
# and veldor says so.
fresh_drive
(cd "$work/drive" && exec "$veldor" --silent --scale 2 --drive "C=$work/drive") \
  >"$work/veldor.log" 2>&1 &
program_pid=$!
wait_for 20 find_window || fail "--scale 2: no visible VELDOR window within 20 s"
eval "$(timeout 10 xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -lt 1280 ] && [ $((WIDTH * 3)) -ge $((HEIGHT * 4 - 4)) ] &&
  [ $((WIDTH * 3)) -le $((HEIGHT * 4 + 4)) ] || fail "--scale 2: the window is ${WIDTH}x${HEIGHT}"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "--scale 2: the window at ${X},${Y} (${WIDTH}x${HEIGHT}) does not lie on the screen"
grep -q -- "--scale 2 does not fit the screen" "$work/veldor.log" || fail "--scale 2: no note"
kill -9 "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

# point_at X Y: the pointer to page pixel (X, Y) of the 640 x 350 page shown in the window: the
# first window pixel that shows it.
point_at() {
  timeout 10 xdotool mousemove --window "$window" $(( ($1 * width + 639) / 640 )) \
    $(( ($2 * height + 349) / 350 ))
}
click_page() { point_at "$1" "$2"; timeout 10 xdotool click 1; }

up_by_keys() { for _ in 1 2 3 4 5; do timeout 10 xdotool key Up; sleep 0.1; done; }
# Five Up presses move the cursor 20 page pixels up from the centre (320, 175).
up_by_click() { click_page 320 155; }
# After the zoom, five Up presses: how far they move depends on the zoom.
zoom_by_key() { timeout 10 xdotool key Next; sleep 0.5; up_by_keys; }
# X's button 4 is the wheel turned away from the user: the zoom of PgDn.
zoom_by_wheel() { point_at 320 175; timeout 10 xdotool click 4; sleep 0.5; up_by_keys; }
# A wheel turn away from the user at (400, 100), a drag from (300, 200) to (340, 150), a click at
# (200, 250): as <Wheel:1@400,100><Drag:300,200,340,150><Click:200,250> in a key script.
wheel_drag_click() {
  point_at 400 100
  timeout 10 xdotool click 4
  sleep 0.5
  point_at 300 200
  timeout 10 xdotool mousedown 1
  point_at 320 180
  point_at 340 150
  timeout 10 xdotool mouseup 1
  sleep 0.5
  click_page 200 250
}

run keys_up up_by_keys
run click_up up_by_click
cmp -s "$work/keys_up.MAP" "$work/click_up.MAP" || fail "a click does not move the cursor as five Up keys do"
run keys_zoom zoom_by_key
run wheel_zoom zoom_by_wheel
cmp -s "$work/keys_zoom.MAP" "$work/wheel_zoom.MAP" || fail "a wheel turn does not zoom as PgDn does"
cmp -s "$work/keys_up.MAP" "$work/keys_zoom.MAP" && fail "the zoom changed nothing: nothing was compared"
cmp -s "$work/keys_up.MAP" "$samples/DEMO.MAP" && fail "no point was added: nothing was compared"

run mouse_moves wheel_drag_click
fresh_drive
printf '%s' ' DEMO
<Wheel:1@400,100><Drag:300,200,340,150><Click:200,250><A-A>FSC:\OUT.MAP
Q
' >"$work/moves.keys"
(cd "$work/drive" && exec "$veldor" --headless --keys "$work/moves.keys" \
  --screenshot "$work/script_moves.png" --drive "C=$work/drive") >"$work/veldor.log" 2>&1 ||
  fail "the headless run ended with status $?"
cmp -s "$work/drive/OUT.MAP" "$work/mouse_moves.MAP" ||
  fail "the wheel, drag and click in the window do not save the map their key script saves"
cmp -s "$work/script_moves.png" "$work/mouse_moves.png" ||
  fail "the wheel, drag and click in the window do not end on the page their key script shows"
cmp -s "$work/mouse_moves.MAP" "$work/keys_up.MAP" && fail "the moves changed nothing"
echo "window mouse test passed"
