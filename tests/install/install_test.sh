#!/usr/bin/env bash
# Installs the build into a temporary prefix, then runs the installed program from another
# folder: it finds its own files (the man page and the bash completion are in place),
# plots the examples from the user's copy, saves, prints, and turns the saved plot and the
# printout into files, and no installed file changes.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
for f in bin/orbiplot share/orbiplot/ortext.bin share/man/man1/orbiplot.1 \
         share/orbiplot/examples/WEEKLY.LST share/orbiplot/examples/ORDERS.DTA \
         share/bash-completion/completions/orbiplot; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/orbiplot" ] || fail "the program is not executable"
# The completion is a script bash reads without a complaint, registered for orbiplot.
bash -c 'source "$1" && complete -p orbiplot' _ "$prefix/share/bash-completion/completions/orbiplot" \
  > /dev/null || fail "the bash completion does not register for orbiplot"
snapshot() { (cd "$prefix" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
snapshot > "$work/before"

# The man page renders without warnings, and man finds it under the prefix.
groff -man -Tutf8 -ww -z "$prefix/share/man/man1/orbiplot.1" 2> "$work/groff.log"
[ ! -s "$work/groff.log" ] || fail "groff: $(cat "$work/groff.log")"
if command -v man > /dev/null; then
  found=$(MANPATH="$prefix/share/man" man -w orbiplot)
  [ "$found" = "$prefix/share/man/man1/orbiplot.1" ] || fail "man -w gave '$found'"
fi

home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere"
run() {
  (cd "$elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$prefix/bin/orbiplot" "$@")
}
copy=$home/.local/share/orbiplot/drive

# First run: plot WEEKLY.LST, keep its configuration, save the plot, print it.
cat > "$elsewhere/plot.keys" <<'KEYS'
a<Enter>e<Enter><F1>week<Enter>cas<Enter>3<Enter>22<Enter>2<Enter>78<Enter>n<Enter>
y<Enter>y<Enter>n<Enter>y<Enter>n<F10>{dump plot}<F2>week<Enter><F4>{dump printed}
KEYS
run --host headless --examples --keys plot.keys --dump-dir dumps || fail "first run: status $?"
grep -q '"graphics"' "$elsewhere/dumps/plot.json" || fail "no plot on the screen"
[ -f "$copy/WEEKLY.LST" ] || fail "no copy of the example drive at $copy"
cmp -s "$copy/WEEKLY.LST" "$prefix/share/orbiplot/examples/WEEKLY.LST" || fail "copy differs"
[ -f "$copy/WEEKLY.ORB" ] || fail "the configuration was not written into the copy"
[ -f "$copy/WEEK.PLT" ] || fail "the plot was not saved into the copy"
spool=$home/.local/share/orbiplot/printer.prn
[ "$(stat -c %s "$spool")" = 33087 ] || fail "the printout is not in $spool"

# The saved plot as a picture is the screen that was saved; the printout becomes a PDF.
run picture "$copy/WEEK.PLT" week.png || fail "picture: status $?"
cmp -s "$elsewhere/week.png" "$elsewhere/dumps/plot.png" || fail "picture differs from the dump"
run printout "$spool" week.pdf || fail "printout: status $?"
head -c 5 "$elsewhere/week.pdf" | grep -q '%PDF-' || fail "printout wrote no PDF"
set +e
run picture "$copy/WEEKLY.LST" nothing.png 2> "$work/refused.log"
status=$?
set -e
[ "$status" = 1 ] || fail "picture of a listing: status $status"
grep -q 'not a screen image file' "$work/refused.log" || fail "no message for a listing"

# Second run: the copy is kept, with the saved plot in it.
printf 'a<Enter>e<Enter><F3>{dump list}<Enter>{dump loaded}' > "$elsewhere/load.keys"
run --host headless --examples --keys load.keys --dump-dir dumps || fail "second run: status $?"
grep -q '^WEEK ' "$elsewhere/dumps/list.txt" || fail "the saved plot is not listed"
grep -q '"graphics"' "$elsewhere/dumps/loaded.json" || fail "the saved plot was not loaded"

# Without --drive the program still starts from any folder: ortext.bin comes from the
# data folder, so the title screen asks for the drive.
printf '{dump title}' > "$elsewhere/title.keys"
run --host headless --keys title.keys --dump-dir dumps || fail "third run: status $?"
grep -q 'Which drive has the data' "$elsewhere/dumps/title.txt" || fail "no title screen"

snapshot > "$work/after"
cmp -s "$work/before" "$work/after" || fail "installed files changed: $(diff "$work/before" "$work/after")"
echo "install test passed"
