#!/usr/bin/env bash
# The program links nothing of the tests' support library: none of the symbols the library
# defines (its own functions and data, not the inline or template code it shares with
# everything) is among those the unstripped program defines.
# Usage: test_support_symbols_test.sh LIBRARY PROGRAM
set -u
[ $# -eq 2 ] || { echo "usage: test_support_symbols_test.sh LIBRARY PROGRAM"; exit 2; }
library=$1
program=$2
for file in "$library" "$program"; do
  [ -f "$file" ] || { echo "FAIL: no file $file"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Strong definitions only: code (T), data (D, B) and constants (R).
strong() {
  nm --defined-only --extern-only "$1" 2> /dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ {print $3}' |
    sort -u
}
strong "$library" > "$work/library"
strong "$program" > "$work/program"
[ -s "$work/library" ] || { echo "FAIL: nm found no symbol defined in $library"; exit 2; }
[ -s "$work/program" ] || { echo "FAIL: nm found no symbol in $program (stripped?)"; exit 2; }

comm -12 "$work/library" "$work/program" > "$work/both"
if [ -s "$work/both" ]; then
  c++filt < "$work/both" | sed 's/^/FAIL: in the program: /'
  echo "$(wc -l < "$work/both") symbol(s) of $(basename "$library") in $(basename "$program")"
  exit 1
fi
echo "test support symbols: none of the $(wc -l < "$work/library") in $(basename "$program")"
