#!/usr/bin/env bash
# The converter's failure in a real window (under Xvfb): a DLG path that does not exist ends the
# run in the failure report, which stays on the screen until a key is typed at it. The answer to
# the next question typed ahead, before the report appeared, does not end it: neither left in the
# key script nor typed into the window. A key, or closing the window, ends the run with status 1
# and the one-line reason on standard error.
# Skips only when Xvfb or xdotool is absent. Every wait is bounded.
# Usage: vorlane_window_test.sh PATH-TO-VORLANE
set -euo pipefail

vorlane=${1:?usage: vorlane_window_test.sh PATH-TO-VORLANE}
vorlane=$(cd "$(dirname "$vorlane")" && pwd)/$(basename "$vorlane")
source "$(dirname "$0")/xvfb_session.sh"
fail_logs=("$work/errors.txt")
running() { kill -0 "$program_pid" 2>/dev/null; }
start_xvfb 1280x1024

# The answers up to the radius, then the map count typed ahead: the listing fails before the grid
# question comes.
answers='C:\\NOSUCH\nnbalt\n39,30\n76,30\n5\n1'

window=""
find_window() {
  running || fail "vorlane ended without waiting for a key after its failure report ($1)"
  window=$(xdotool search --onlyvisible --name '^VORLANE$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ]
}

# start SCRIPT: vorlane in a window, with the key script SCRIPT when not empty.
start() {
  local keys=()
  if [ -n "$1" ]; then
    printf "$1" >"$work/keys.txt"
    keys=(--keys keys.txt)
  fi
  window=""
  (cd "$work" && exec "$vorlane" --silent "${keys[@]}" --drive "C=$work") \
    >/dev/null 2>"$work/errors.txt" &
  program_pid=$!
}

# ends_with_the_report CASE: after the report has stayed on the screen, vorlane ends with status 1
# and the reason on standard error.
ends_with_the_report() {
  wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "$1: vorlane still runs"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" = 1 ] || fail "$1: vorlane ended with status $status, expected 1"
  grep -qx 'vorlane: error 76, path not found: C:\\NOSUCH' "$work/errors.txt" ||
    fail "$1: no one-line reason on standard error"
}

# The answers in the key script; a key typed into the window ends the report.
start "$answers"
wait_for 20 find_window script || fail "no visible VORLANE window within 20 s"
sleep 1.5
running || fail "the failure report closed at the key left in the script"
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
timeout 10 xdotool key --clearmodifiers space
ends_with_the_report "a key at the report"

# The answers typed into the window at a typist's pace; closing the window ends the report.
command -v python3 >/dev/null 2>&1 || { echo "ok (typed answers skipped: no python3)"; exit 0; }
start ""
wait_for 20 find_window typed || fail "no visible VORLANE window within 20 s (typed answers)"
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window (typed answers)"
sleep 0.5
# The same answers (xdotool types a line break as nothing: Return after each line); the radius's
# Return and the map count after it go in one xdotool run, so that they keep their pace.
for line in 'C:\NOSUCH' nbalt 39,30 76,30; do
  timeout 10 xdotool type --delay 120 "$line"
  timeout 10 xdotool key Return
done
timeout 10 xdotool type 5
timeout 10 xdotool key --delay 120 Return 1
sleep 1.5
running || fail "the failure report closed at the map count typed ahead of it"
close_window "$window" || fail "cannot send the window close request"
ends_with_the_report "the window closed at the report"
echo "ok"
