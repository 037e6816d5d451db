#!/usr/bin/env bash
# The converter's failure in a real window (under Xvfb): a DLG path that does not exist ends the
# run in the failure report, which stays on the screen until a key is typed into the window (keys
# typed into the window before it appeared do not end it), and the one-line reason goes to standard error.
# Skips only when Xvfb or xdotool is absent. Every wait is bounded.
# Usage: vorlane_window_test.sh PATH-TO-VORLANE
set -euo pipefail

vorlane=${1:?usage: vorlane_window_test.sh PATH-TO-VORLANE}
vorlane=$(cd "$(dirname "$vorlane")" && pwd)/$(basename "$vorlane")
source "$(dirname "$0")/xvfb_session.sh"
fail_logs=("$work/errors.txt")
running() { kill -0 "$program_pid" 2>/dev/null; }
start_xvfb 1280x1024

# The answers up to the radius: the listing fails before the grid question.
printf 'C:\\NOSUCH\nnbalt\n39,30\n76,30\n5\n' >"$work/keys.txt"
(cd "$work" && exec "$vorlane" --silent --keys keys.txt --drive "C=$work") \
  >/dev/null 2>"$work/errors.txt" &
program_pid=$!

window=""
find_window() {
  running || fail "vorlane ended without waiting for a key after its failure report"
  window=$(xdotool search --onlyvisible --name '^VORLANE$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ]
}
wait_for 20 find_window || fail "no visible VORLANE window within 20 s"
sleep 1.5
running || fail "the failure report closed without a key"
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
timeout 10 xdotool key --clearmodifiers space
wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "vorlane still runs after a key"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 1 ] || fail "vorlane ended with status $status, expected 1"
grep -qx 'vorlane: error 76, path not found: C:\\NOSUCH' "$work/errors.txt" ||
  fail "no one-line reason on standard error"
echo "ok"
