# Sourced by the tests that drive the terminal host inside tmux (after `set -u`): skipped
# without tmux; a work folder with drive/ and data/ in it, removed at the end; `tm` for the
# test's own tmux server, whose session "run" the tests drive; the failures counted and the
# waits they share.
if ! command -v tmux > /dev/null; then
  echo "tmux is not installed: skipped"
  exit 77
fi
export LC_ALL=C.UTF-8 LANG=C.UTF-8
work=$(mktemp -d)
sock="$work/tmux.sock"
tm() { tmux -u -S "$sock" "$@"; }
cleanup() {
  tm kill-server 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/drive" "$work/data"

failures=0
# Counts a failure and shows the screen as it stands.
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  tm capture-pane -p -t run 2> /dev/null
  echo "----------------"
  failures=$((failures + 1))
}

# Waits up to `tenths` tenths of a second until the screen shows the text.
shown_within() {
  local tenths=$1 text=$2
  for _ in $(seq 1 "$tenths"); do
    tm capture-pane -p -t run 2> /dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to `tenths` tenths of a second until the file holds something.
filled_within() {
  local tenths=$1 file=$2
  for _ in $(seq 1 "$tenths"); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  return 1
}
# Answers the title screen's questions (drive A, no printer) of the program started in the
# session "run"; true once the main menu shows.
to_main_menu() {
  shown_within 300 "Which drive has the data to be graphed" || { fail "no title screen"; return 1; }
  tm send-keys -t run a Enter
  shown_within 300 "Indicate printer:" || { fail "no printer question"; return 1; }
  tm send-keys -t run n Enter
  shown_within 300 "ORBIPLOT MENU" || { fail "no main menu"; return 1; }
}
