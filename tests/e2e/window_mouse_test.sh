#!/usr/bin/env bash
# The host mouse in the real veldor window under Xvfb: a left click moves the cursor as the arrow
# keys move it there, and a wheel turn zooms as PgDn does. Each pair of runs types the same keys
# around the move, one run moving by keys and the other by the mouse, then adds a point at the
# cursor (Alt-A) and saves the map: both runs must save the same file. Skips only when Xvfb or
# xdotool is absent. Every wait is bounded.
# Usage: window_mouse_test.sh PATH-TO-VELDOR SAMPLES-DIRECTORY
set -euo pipefail

veldor=${1:?usage: window_mouse_test.sh PATH-TO-VELDOR SAMPLES-DIRECTORY}
samples=${2:?usage: window_mouse_test.sh PATH-TO-VELDOR SAMPLES-DIRECTORY}
veldor=$(cd "$(dirname "$veldor")" && pwd)/$(basename "$veldor")
samples=$(cd "$samples" && pwd)
source "$(dirname "$0")/xvfb_session.sh"
fail_logs=("$work/veldor.log")
start_xvfb 1280x1024

window=""
width=0
height=0
# run NAME ACTION: veldor on the demo map in a window; ACTION moves the cursor or zooms (by keys
# or mouse); Alt-A adds a point there, FILES Save writes $work/NAME.MAP, Q and Enter end it.
run() {
  local name=$1 action=$2
  rm -rf "$work/drive"
  mkdir "$work/drive"
  cp "$samples/DEMO.MAP" "$work/drive/"
  (cd "$work/drive" && exec "$veldor" --silent --scale 1 --drive "C=$work/drive") \
    >"$work/veldor.log" 2>&1 &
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

# click_page X Y: a left click at page pixel (X, Y) of the 640 x 350 page shown in the window.
click_page() {
  timeout 10 xdotool mousemove --window "$window" $(( ($1 * width + width / 2) / 640 )) \
    $(( ($2 * height + height / 2) / 350 )) click 1
}

up_by_keys() { for _ in 1 2 3 4 5; do timeout 10 xdotool key Up; sleep 0.1; done; }
# Five Up presses move the cursor 20 page pixels up from the centre (320, 175).
up_by_click() { click_page 320 155; }
# After the zoom, five Up presses: how far they move depends on the zoom.
zoom_by_key() { timeout 10 xdotool key Next; sleep 0.5; up_by_keys; }
# X's button 4 is the wheel turned away from the user: the zoom of PgDn.
zoom_by_wheel() { timeout 10 xdotool mousemove --window "$window" 10 10 click 4; sleep 0.5; up_by_keys; }

run keys_up up_by_keys
run click_up up_by_click
cmp -s "$work/keys_up.MAP" "$work/click_up.MAP" || fail "a click does not move the cursor as five Up keys do"
run keys_zoom zoom_by_key
run wheel_zoom zoom_by_wheel
cmp -s "$work/keys_zoom.MAP" "$work/wheel_zoom.MAP" || fail "a wheel turn does not zoom as PgDn does"
cmp -s "$work/keys_up.MAP" "$work/keys_zoom.MAP" && fail "the zoom changed nothing: nothing was compared"
cmp -s "$work/keys_up.MAP" "$samples/DEMO.MAP" && fail "no point was added: nothing was compared"
echo "window mouse test passed"
