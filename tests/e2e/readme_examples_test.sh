#!/usr/bin/env bash
# Runs the headless examples of README.md and samples/README.md as they are written, in a copy of
# the tree's samples with the built programs where the examples look for them (build/release),
# and checks that each ends normally and that every picture it names was written and shows a page
# (not blank: at least 1 % of its pixels differ from its background). An example is a code block
# (indented or fenced) that runs veldor or vorlane with --headless; it runs from its README's
# folder, or from the top of the tree when it begins with "cd samples". Paths under /tmp/ are
# taken into the copy.
# Usage: readme_examples_test.sh SOURCE-DIRECTORY BINARY-DIRECTORY
set -euo pipefail
source_dir=$(cd "${1:?usage: readme_examples_test.sh SOURCE-DIRECTORY BINARY-DIRECTORY}" && pwd)
binary_dir=$(cd "${2:?usage: readme_examples_test.sh SOURCE-DIRECTORY BINARY-DIRECTORY}" && pwd)
command -v python3 >/dev/null 2>&1 || { echo "skipped: python3 is not installed (./test installs it)"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page_colours="$(dirname "$0")/page_colours.py"
# Under the sanitizer build the programs' leak report would only repeat the other tests'.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset DISPLAY WAYLAND_DISPLAY

# split README: each code block of README (its lines without the indent) into a file of its own in
# $work/blocks, numbered in order.
split() {
  awk -v out="$work/blocks/" -v first="$(ls "$work/blocks" | wc -l)" '
    function end_block() { if (open) { close(file); open = 0 } }
    function add(text) {
      if (!open) { file = sprintf("%s%03d", out, first + ++count); open = 1 }
      print text > file
    }
    /^```/ { fenced = !fenced; end_block(); next }
    fenced { add($0); next }
    /^    / { add(substr($0, 5)); next }
    { end_block() }
  ' "$1"
}

examples=0
failures=0
for readme in README.md samples/README.md; do
  rm -rf "$work/blocks"
  mkdir "$work/blocks"
  split "$source_dir/$readme"
  for block in "$work/blocks"/*; do
    grep -Eq 'build/release/(veldor|vorlane) .*--headless' "$block" || continue
    examples=$((examples + 1))
    name="$readme, example $examples ($(grep -Eo '(veldor|vorlane) .*--headless' "$block" | cut -d' ' -f1))"
    rm -rf "$work/tree"
    mkdir -p "$work/tree/build" "$work/tree/tmp"
    cp -r "$source_dir/samples" "$work/tree/samples"
    find "$work/tree/samples" -name '*.png' -delete
    ln -s "$binary_dir" "$work/tree/build/release"
    # Where the example starts, and where the programs run (relative picture names).
    start="$work/tree/$(dirname "$readme")"
    run_dir=$start
    if [ "$(head -n 1 "$block")" = "cd samples" ]; then
      start="$work/tree"
      run_dir="$work/tree/samples"
    fi
    sed "s|/tmp/|$work/tree/tmp/|g" "$block" >"$work/example.sh"
    pictures=$(grep -Eo -e '--screenshot [^ ]+' -e '<Shot:[^>]+>' "$work/example.sh" |
               sed -E 's/^--screenshot //; s/^<Shot://; s/>$//')
    status=0
    (cd "$start" && bash -e "$work/example.sh") >"$work/out" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
      echo "FAIL $name ended with status $status:"
      sed 's/^/  /' "$work/out"
      failures=$((failures + 1))
      continue
    fi
    if [ -z "$pictures" ]; then
      echo "FAIL $name names no picture"
      failures=$((failures + 1))
    fi
    while IFS= read -r picture; do
      [ -n "$picture" ] || continue
      [[ $picture == /* ]] || picture="$run_dir/$picture"
      if [ ! -s "$picture" ]; then
        echo "FAIL $name wrote no $(basename "$picture")"
        failures=$((failures + 1))
        continue
      fi
      read -r _ shown < <(python3 "$page_colours" "$picture")
      if [ "$shown" -lt $((640 * 350 / 100)) ]; then
        echo "FAIL $name: $(basename "$picture") is blank ($shown pixels off the background)"
        failures=$((failures + 1))
      fi
    done <<<"$pictures"
  done
done

[ "$examples" -ge 5 ] || { echo "FAIL only $examples headless examples found"; exit 1; }
[ "$failures" = 0 ] || exit 1
echo "ok: $examples headless examples"
