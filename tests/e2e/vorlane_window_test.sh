#!/usr/bin/env bash
# The converter's failure in a real window (under Xvfb): a DLG path that does not exist ends the
# run in the failure report, which stays on the screen until a key is typed into the window (keys
# typed into the window before it appeared do not end it), and the one-line reason goes to standard error.
# Skips only when Xvfb or xdotool is absent. Every wait is bounded.
# Usage: vorlane_window_test.sh PATH-TO-VORLANE
set -euo pipefail

vorlane=${1:?usage: vorlane_window_test.sh PATH-TO-VORLANE}
vorlane=$(cd "$(dirname "$vorlane")" && pwd)/$(basename "$vorlane")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 0; }
done

work=$(mktemp -d)
xvfb_pid=""
vorlane_pid=""
cleanup() {
  [ -n "$vorlane_pid" ] && kill -9 "$vorlane_pid" 2>/dev/null || true
  [ -n "$vorlane_pid" ] && wait "$vorlane_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/errors.txt" ] && { echo "--- stderr"; tail -n 20 "$work/errors.txt"; }
  exit 1
}
wait_for() {
  local tries=$(($1 * 10)); shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}
running() { kill -0 "$vorlane_pid" 2>/dev/null; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 15 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The answers up to the radius: the listing fails before the grid question.
printf 'C:\\NOSUCH\nnbalt\n39,30\n76,30\n5\n' >"$work/keys.txt"
(cd "$work" && exec "$vorlane" --silent --keys keys.txt --drive "C=$work") \
  >/dev/null 2>"$work/errors.txt" &
vorlane_pid=$!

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
wait_for 20 bash -c "! kill -0 $vorlane_pid 2>/dev/null" || fail "vorlane still runs after a key"
status=0
wait "$vorlane_pid" || status=$?
vorlane_pid=""
[ "$status" = 1 ] || fail "vorlane ended with status $status, expected 1"
grep -qx 'vorlane: error 76, path not found: C:\\NOSUCH' "$work/errors.txt" ||
  fail "no one-line reason on standard error"
echo "ok"
