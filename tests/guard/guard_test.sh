#!/usr/bin/env bash
# The guard that the build forces into every program source: a file of the program that
# includes nothing builds with the PC's operations (so the guard is there), and one whose
# lines marked "poisoned" call the host's I/O fails on each of those lines, refused as a
# poisoned name.
# Usage: guard_test.sh CMAKE BUILD_FOLDER REFUSED_SOURCE
set -u
cmake=$1
build=$2
refused=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --build "$build" --target orbi_guard_allowed > "$work/allowed.log" 2>&1 ||
  fail "a program file that uses only the PC does not build: $(cat "$work/allowed.log")"

"$cmake" --build "$build" --target orbi_guard_refused > "$work/refused.log" 2>&1 &&
  fail "a program file that calls the host's I/O built"
name=$(basename "$refused")
lines=$(grep -n '// poisoned$' "$refused" | cut -d: -f1)
[ -n "$lines" ] || fail "no poisoned line in $refused"
missed=0
for line in $lines; do
  if ! grep -Eq "$name:$line:[0-9]+: error: attempt to use (a )?poisoned" "$work/refused.log"; then
    echo "line $line was not refused as a poisoned name: $(sed -n "${line}p" "$refused")"
    missed=$((missed + 1))
  fi
done
[ "$missed" -eq 0 ] || fail "$missed of $(echo "$lines" | wc -l) calls got through the guard"
echo "guard: $(echo "$lines" | wc -l) calls of the host's I/O refused"
