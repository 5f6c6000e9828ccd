#!/usr/bin/env bash
# The guard that the build forces into every program source: a file of the program that
# includes nothing builds with the PC's operations (so the guard is there), and one whose
# lines marked "poisoned" call the host's I/O fails on each of those lines. Each refusal
# shows, in the compiler's note, the guard's line for that name, whose comment names the
# call the program uses instead; every call named there is declared in the header named.
# Usage: guard_test.sh CMAKE BUILD_FOLDER REFUSED_SOURCE GUARD_HEADER
set -u
cmake=$1
build=$2
refused=$3
guard=$4
src=$(dirname "$guard")/..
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
  if ! grep -Eq "$name:$line:[0-9]+: (error|note): " "$work/refused.log"; then
    echo "line $line was not refused: $(sed -n "${line}p" "$refused")"
    missed=$((missed + 1))
  fi
done
[ "$missed" -eq 0 ] || fail "$missed of $(echo "$lines" | wc -l) calls got through the guard"

# The poisoned names: "#define NAME ORBI_POISONED(NAME)  // use CALL, CALL or CALL (HEADER)",
# or "// none: WHY" where the program has nothing in its place.
bad=0
names=0
while IFS= read -r definition; do
  names=$((names + 1))
  poisoned=$(sed -E 's/^#define ([A-Za-z_]+) .*/\1/' <<< "$definition")
  grep -qF -- "$definition" "$work/refused.log" ||
    { echo "the refusal of $poisoned does not show its line: $definition"; bad=$((bad + 1)); }
  comment=${definition#*// }
  case "$comment" in
    "none: "*) continue ;;
    "use "*) ;;
    *) echo "$poisoned: the comment names no call to use: $comment"; bad=$((bad + 1)); continue ;;
  esac
  header=$(sed -nE 's/.*\(([a-z_/]+\.h)\)$/\1/p' <<< "$comment")
  [ -f "$src/$header" ] ||
    { echo "$poisoned: no header $header: $comment"; bad=$((bad + 1)); continue; }
  calls=$(sed -E 's/^use //; s/ \(.*//; s/,|\bor\b|\band\b/ /g' <<< "$comment")
  for call in $calls; do
    grep -Eq "\b$call\(" "$src/$header" ||
      { echo "$poisoned: $call is not declared in $header"; bad=$((bad + 1)); }
  done
done < <(grep -E '^#define [A-Za-z_]+ ORBI_POISONED\(' "$guard")
[ "$names" -gt 0 ] || fail "no poisoned name in $guard"
[ "$bad" -eq 0 ] || fail "$bad of the guard's $names names are not refused with a true note"
echo "guard: $(echo "$lines" | wc -l) calls of the host's I/O refused, each naming what to use"
