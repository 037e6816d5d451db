#!/usr/bin/env bash
# ./run in a tree of its own with stand-ins for the package install, the build tool and the
# programs: help and version need no display, a build with nothing to do says nothing, a build
# with work shows its lines on standard error only, and a window run without a display is refused.
set -euo pipefail
run_script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools" "$work/tree/build/release" "$work/tree/samples" "$work/bin"
cp "$run_script" "$work/tree/run"
printf '#!/bin/sh\nexit 0\n' > "$work/tree/tools/install-deps"
touch "$work/tree/build/release/build.ninja"
for program in veldor vorlane vikomap; do
  printf '#!/bin/sh\necho "%s $*"\n' "$program" > "$work/tree/build/release/$program"
done
# A build tool that prints what ninja prints when it has nothing to do, or builds ($BUILD_WORK
# yes) or fails ($BUILD_WORK fails).
cat > "$work/bin/cmake" <<'FAKE'
#!/bin/sh
echo "[0/2] Re-checking globbed directories..."
case $BUILD_WORK in
  yes) echo "[1/2] Building CXX object main.cpp.o"; echo "[2/2] Linking CXX executable program" ;;
  fails) echo "main.cpp:1: error: expected ';'"; echo "ninja: build stopped: subcommand failed."; exit 1 ;;
  *) echo "ninja: no work to do." ;;
esac
FAKE
chmod +x "$work/tree/tools/install-deps" "$work/tree/build/release/"* "$work/bin/cmake"

failures=0
# check NAME WORK DISPLAY STATUS STDOUT STDERR ARGS...: ./run ARGS with the build tool doing WORK
# and DISPLAY set (or unset when empty) ends with STATUS; STDOUT is its whole output, STDERR a
# pattern its error output matches (empty: none at all).
check() {
  local name=$1 work_kind=$2 display=$3 status=$4 stdout=$5 stderr=$6
  shift 6
  local got=0 display_setting=(-u DISPLAY)
  [ -z "$display" ] || display_setting=("DISPLAY=$display")
  env -u WAYLAND_DISPLAY "${display_setting[@]}" PATH="$work/bin:$PATH" BUILD_WORK="$work_kind" \
    "$work/tree/run" "$@" >"$work/out" 2>"$work/err" || got=$?
  local problem=""
  [ "$got" = "$status" ] || problem="status $got, expected $status"
  if [ "$stdout" = "*No display*" ]; then
    grep -q "No display found" "$work/out" || problem="$problem; no 'No display found'"
  elif [ "$(cat "$work/out")" != "$stdout" ]; then
    problem="$problem; output '$(cat "$work/out")', expected '$stdout'"
  fi
  if [ -z "$stderr" ]; then
    [ ! -s "$work/err" ] || problem="$problem; error output '$(cat "$work/err")'"
  else
    grep -q -e "$stderr" "$work/err" || problem="$problem; error output without '$stderr'"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: ${problem#; }"
    failures=$((failures + 1))
  fi
}

check "help without a display" none "" 0 "veldor --help" "" --help
check "version of the converter" none "" 0 "vorlane --version" "" vorlane --version
check "a key script without a display" none "" 0 "veldor --keys=k.txt" "" --keys=k.txt
check "the editor without a display" none "" 2 "*No display*" ""
check "the editor with a display" none ":9" 0 "veldor " ""
check "vikomap, nothing to build" none "" 0 "vikomap info DEMO.MAP" "" vikomap info DEMO.MAP
check "vikomap, something to build" yes "" 0 "vikomap info DEMO.MAP" "Linking" vikomap info DEMO.MAP
check "a failed build" fails "" 1 "" "error: expected" vikomap info DEMO.MAP

[ "$failures" = 0 ] || exit 1
echo "ok"
