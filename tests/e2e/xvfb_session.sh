# What the window tests share; sourced by each of them. It skips the test (status 0) when Xvfb or
# xdotool is absent, and gives:
#   $work         a temporary directory, removed at exit
#   $program_pid  the program under test: whatever it holds at exit is killed
#   fail_logs     files whose last lines `fail` shows when they are not empty
#   fail MESSAGE  ends the test with FAIL and those logs
#   wait_for SECONDS COMMAND...   waits up to SECONDS for COMMAND to succeed
#   start_xvfb WIDTHxHEIGHT       a private X server on a free display, made the program's display
#   load_map NAME                 in the focused veldor window: passes the opening page, loads NAME
#   close_window WINDOW           asks the window to close, as a window manager does (python3)
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (./test installs it)"
    exit 0
  fi
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
fail_logs=()
cleanup() {
  # SIGTERM reaches a window program as a window close, which at most brings the quit
  # question: kill it outright.
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null || true
  [ -n "$program_pid" ] && wait "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  local log
  for log in "${fail_logs[@]}"; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
  exit 1
}

wait_for() {
  local seconds=$1; shift
  local tries=$((seconds * 10))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

start_xvfb() {
  # Xvfb picks a free display number itself and writes it to descriptor 3. Servers started at the
  # same moment can pick the same number, and the loser exits: one start at a time, and a start
  # counts only when this server is still running and answers.
  local attempt lock
  exec {lock}>"${TMPDIR:-/tmp}/veldor-xvfb-start.lock"
  flock "$lock"
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if wait_for 15 test -s "$work/display"; then
      export DISPLAY=":$(head -n 1 "$work/display")"
      if wait_for 15 xdotool getdisplaygeometry >/dev/null 2>&1 && kill -0 "$xvfb_pid" 2>/dev/null; then
        break
      fi
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  flock -u "$lock"
  exec {lock}>&-
  [ -n "$xvfb_pid" ] || fail "Xvfb did not start"
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  # Under the sanitizer build, X and SDL libraries keep memory to the end: not our leaks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

load_map() {
  sleep 0.5
  timeout 10 xdotool key --clearmodifiers space
  sleep 0.5
  timeout 10 xdotool type --delay 50 "$1"
  timeout 10 xdotool key Return
}

# The close request (WM_DELETE_WINDOW in a WM_PROTOCOLS client message, as a window manager sends
# it; Xvfb runs none) goes out through libX11 from python3.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(ClientMessage)]
x11.XFlush.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
event = ClientMessage(type=33, window=int(sys.argv[1]), format=32)  # 33: ClientMessage
event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
PY
}
