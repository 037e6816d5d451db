#!/usr/bin/env bash
# tools/check-layers on small object trees built here: a clean one passes, a planted circle and a
# call against the layering fail, each named in the report.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# object TREE SOURCE CODE: compiles CODE as TREE/CMakeFiles/lib.dir/SOURCE.o, as CMake lays it out.
# The check reads objects whose source lies beside its tools folder, so each tree is a project.
object() {
  local out="$work/$1/CMakeFiles/lib.dir/$2.o"
  mkdir -p "$(dirname "$out")" "$(dirname "$work/$1/$2")" "$work/$1/tools"
  printf '%s\n' "$3" > "$work/$1/$2"
  c++ -c -o "$out" "$work/$1/$2"
  cp "$check" "$work/$1/tools/check-layers"
}
# expect STATUS TREE TEXT: the check ends with STATUS and its report holds TEXT.
expect() {
  local status=0
  "$work/$2/tools/check-layers" "$work/$2" > "$work/report" 2>&1 || status=$?
  if [ "$status" -ne "$1" ] || ! grep -qF -- "$3" "$work/report"; then
    echo "FAILED on $2: wanted status $1 and '$3', got status $status:"
    cat "$work/report"
    exit 1
  fi
}

object clean src/editor/core/lower.cpp 'int lower() { return 1; }'
object clean src/editor/core/upper.cpp 'int lower(); int upper() { return lower(); }'
object clean src/map/model.cpp 'int model() { return 2; }'
object clean src/editor/commands/keys.cpp 'int upper(); int model(); int keys() { return upper() + model(); }'
expect 0 clean "layering holds, no circles"

object circle src/editor/core/first.cpp 'int second(); int first() { return second(); }'
object circle src/editor/core/second.cpp 'int third(); int second() { return third(); }'
object circle src/editor/core/third.cpp 'int first(); int third() { return first(); }'
object circle src/editor/core/outside.cpp 'int first(); int outside() { return first(); }'
expect 1 circle "circle in editor/core:"
expect 1 circle "src/editor/core/third -> src/editor/core/first (first())"
if grep -q outside "$work/report"; then echo "FAILED: a file that only calls in is no part of the circle"; exit 1; fi

object upward src/editor/core/drawing.cpp 'int drawing() { return 3; }'
object upward src/map/codec.cpp 'int drawing(); int codec() { return drawing(); }'
expect 1 upward "src/map/codec calls src/editor/core/drawing (drawing()): map may not call editor/core"
# A folder listed as in progress has its circles reported without failing; once it has none, the
# entry itself fails the check.
echo "editor/core" > "$work/circle/tools/layers-in-progress"
echo "editor/core" > "$work/clean/tools/layers-in-progress"
expect 0 circle "circle in editor/core (in progress):"
expect 1 clean "editor/core has no circle left"
echo "check-layers test passed"
