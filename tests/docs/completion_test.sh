#!/usr/bin/env bash
# The bash completion of orbiplot, run in bash as the shell runs it: the function that
# `complete -p orbiplot` names is called with COMP_WORDS and COMP_CWORD set as bash sets
# them, and what it offers is compared. Every option a command's --help lists is offered
# for a lone "-" after the command, and nothing else.
#   completion_test.sh COMPLETION_SCRIPT ORBIPLOT
set -u
script=$(realpath "$1")
orbiplot=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$script"
spec=$(complete -p orbiplot 2> /dev/null) || {
  echo "FAIL: the script registers no completion for orbiplot"
  exit 1
}
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<< "$spec")
[ -n "$function" ] || fail "no function in '$spec'"

cd "$work" || exit 1
mkdir -p data out old
touch data/SALES.LST data/ORDERS.DTA keys.txt order.txt ./-x.LST

# What the completion offers for the words, the last one being completed, sorted on one
# line.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" orbiplot "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -
}

check() {
  local expected=$1
  shift
  local got
  got=$(offered "$@")
  [ "$got" = "$expected" ] || fail "orbiplot ${*:2}: offered '$got', not '$expected'"
}

# The commands, and orbiplot's own options.
check "export picture plot printout" orbiplot ""
check "picture plot printout" orbiplot p
check "--help --host" orbiplot --h
check "" orbiplot --examples ""
# The values of an option: its words, given after a blank or after '=' (which bash takes
# for a word of its own, or leaves in the word where COMP_WORDBREAKS lacks it).
check "web window" orbiplot --host w
check "headless terminal web window" orbiplot --host =
check "headless" orbiplot --host = h
check "--pixels=sixel" orbiplot --pixels=s
check "E I" orbiplot printout spool.prn out.pdf --printer-type ""
check "json" orbiplot export data/ORDERS.DTA --format j
check "pdf png" orbiplot plot --out-dir out --format ""
# Files where a file is named, folders where a folder is, nothing where a number or a
# field is.
check "keys.txt" orbiplot --host headless --keys k
check "old order.txt out" orbiplot plot data/SALES.LST AMOUNT -o o
check "old out" orbiplot plot --out-dir o
check "data/ORDERS.DTA data/SALES.LST" orbiplot plot data/
check "" orbiplot plot --out-dir out --jobs ""
check "" orbiplot --drive ""
check "" orbiplot plot --out-dir out --field ""
# A subcommand's options, and after "--" names only.
check "--no-axes --no-data-line --no-frame --no-grid" orbiplot plot --no-
check "--numbers" orbiplot export data/ORDERS.DTA --n
check "-x.LST" orbiplot plot -- -

# Every option of each command's --help, and only those.
for command in "" picture printout plot export; do
  words=(orbiplot)
  [ -n "$command" ] && words+=("$command")
  help=$("$orbiplot" $command --help | grep -E '^  -' | sed 's/   .*//' |
    grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u | paste -sd' ' -)
  [ -n "$help" ] || fail "orbiplot $command --help lists no options"
  check "$help" "${words[@]}" -
done

[ "$failures" -eq 0 ] || exit 1
echo "completion test passed"
