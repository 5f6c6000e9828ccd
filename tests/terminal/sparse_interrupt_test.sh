#!/usr/bin/env bash
# The terminal host reading a sparse listing of 64 GB (a heading, then nothing but zero
# bytes): F9 goes back to the main menu, Ctrl-C and SIGTERM end the program, each within a
# second of the key or the signal, though reading the file through would take minutes.
# Usage: sparse_interrupt_test.sh ORBIPLOT
set -u
orbiplot=$(realpath "$1")
source "$(dirname "$0")/tmux_session.sh"
printf 'SPARSE\r\n\r\nAMOUNT\r\n------\r\n' > "$work/drive/SPARSE.LST"
if ! truncate -s 64G "$work/drive/SPARSE.LST" 2> /dev/null; then
  echo "no sparse file of 64 GB here: skipped"
  exit 77
fi
ended_within() { filled_within "$1" "$work/status"; }

# Starts the program and the read of the listing; true once the read is under way.
start_reading() {
  rm -f "$work/pid" "$work/status"
  tm new-session -d -s run -x 80 -y 25 \
    "cd '$work'; XDG_DATA_HOME='$work/data' sh -c 'echo \$\$ > pid; exec \"$orbiplot\" --drive A=drive --printer printer.prn'; echo \$? > status; sleep 60"
  to_main_menu || return 1
  tm send-keys -t run F1
  shown_within 300 "SPARSE" || { fail "no chooser"; return 1; }
  tm send-keys -t run Enter
  shown_within 300 "AMOUNT" || { fail "no field chooser"; return 1; }
  tm send-keys -t run Enter
  shown_within 300 "Report: SPARSE" || { fail "the read did not start"; return 1; }
  sleep 0.5  # well inside the zero bytes
  [ ! -s "$work/status" ] || { fail "the program ended by itself"; return 1; }
}

# 1. F9: the main menu, and the program goes on.
if start_reading; then
  tm send-keys -t run F9
  shown_within 10 "ORBIPLOT MENU" || fail "F9 did not reach the main menu within a second"
  tm send-keys -t run Escape
  ended_within 50 || fail "Escape did not end the program"
fi
tm kill-session -t run 2> /dev/null

# 2. Ctrl-C: the end, status 0.
if start_reading; then
  tm send-keys -t run C-c
  if ended_within 10; then
    [ "$(cat "$work/status")" = 0 ] || fail "Ctrl-C: exit status $(cat "$work/status")"
  else
    fail "Ctrl-C did not end the program within a second"
  fi
fi
tm kill-session -t run 2> /dev/null

# 3. SIGTERM: the end, status 143.
if start_reading; then
  kill -TERM "$(cat "$work/pid")"
  if ended_within 10; then
    [ "$(cat "$work/status")" = 143 ] || fail "SIGTERM: exit status $(cat "$work/status")"
  else
    fail "SIGTERM did not end the program within a second"
  fi
fi
tm kill-session -t run 2> /dev/null

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "sparse listing: F9, Ctrl-C and SIGTERM acted at once"
