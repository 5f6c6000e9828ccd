#!/usr/bin/env bash
# Runs the terminal host for real inside tmux: the title screen, keys, the main menu, the
# Scroll Lock toggle and its status line, no request tmux does not take (xterm's
# meta-sends-Escape mode, growing), an 80 x 24 terminal's notice with the keys typed under
# it dropped and a resize, a grid plot made with Alt+digit and Ctrl-F keys shown in
# braille without a line drawn as characters, labels typed in label mode (Escape, a
# pause, then a digit types the digit), then Ctrl-C, SIGTERM, Escape at the plot and at
# the main menu, the fatal-error screen, a crash and every other signal that ends a run,
# each time checking that the terminal got its modes, its normal screen and its cursor
# back, and the exit status; Ctrl-Z and SIGTSTP stopping the program and fg bringing it
# back; SIGPIPE and SIGXFSZ, which change nothing. While the program waits for a key (at the menu,
# after a bell, at the plot) it must not wake at all: its context switches are counted
# over two seconds, a window in which the old pace of ten wake-ups a second would show
# twenty.
# Usage: terminal_test.sh ORBIPLOT EXAMPLES_FOLDER
set -u
orbiplot=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$0")/tmux_session.sh"
cp "$examples"/WEEKLY.LST "$work/drive/"

# Waits (up to 30 s, for slow sanitizer builds) until the screen shows the text.
wait_for() {
  shown_within 300 "$1" && return 0
  fail "'$1' did not appear"
  return 1
}
wait_file() {
  filled_within 300 "$1" && return 0
  fail "the program did not end"
  return 1
}
pane() { tm display-message -p -t run "$1"; }

# Starts orbiplot in a new session of the given size; its pid, exit status and the
# terminal modes before and after (stty -g, and stty -a in all-before, all-after) land in
# $work, and everything it writes to the terminal in $work/output.
start() {
  rm -f "$work/pid" "$work/status" "$work/modes-before" "$work/modes-after" \
    "$work/all-before" "$work/all-after" "$work/go" "$work/output"
  tm new-session -d -s run -x "$1" -y "$2" \
    "cd '$work'; while ! [ -e go ]; do sleep 0.05; done; stty -g > modes-before; stty -a > all-before; XDG_DATA_HOME='$work/data' sh -c 'echo \$\$ > pid; exec \"$orbiplot\" --drive A=drive --printer printer.prn ${3:-}'; echo \$? > status; stty -g > modes-after; stty -a > all-after; sleep 60"
  tm pipe-pane -t run -o "cat > '$work/output'"
  touch "$work/go"
}

# The context switches of all the program's threads over two seconds: 0 for a program
# that sleeps until something happens.
wakeups() {
  local pid before after
  pid=$(cat "$work/pid")
  count() {
    cat /proc/"$pid"/task/*/status 2> /dev/null |
      awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
  }
  before=$(count)
  sleep 2
  after=$(count)
  echo $((after - before))
}
idle() {
  local n
  n=$(wakeups)
  [ "$n" = 0 ] || fail "$n wake-ups in two seconds $1"
}

# The terminal received these bytes (given as printf's escapes) from the program.
sent() {
  grep -qF "$(printf "$1")" "$work/output" 2> /dev/null
}

# Answers the title screen's two questions (the printer type given) and waits for the menu.
to_menu() {
  tm send-keys -t run a Enter
  wait_for "Indicate printer:"
  tm send-keys -t run "$1" Enter
  wait_for "ORBIPLOT MENU"
}

# Checks the exit status (unless "any") and that the terminal is as it was.
check_restored() {
  local expected_status=$1
  wait_file "$work/status" || return
  wait_file "$work/modes-after" || return
  local status
  status=$(cat "$work/status")
  [ "$expected_status" = any ] || [ "$status" = "$expected_status" ] ||
    fail "exit status $status, expected $expected_status"
  cmp -s "$work/modes-before" "$work/modes-after" || fail "terminal modes not restored"
  [ "$(pane '#{alternate_on}')" = "0" ] || fail "still on the alternate screen"
  [ "$(pane '#{cursor_flag}')" = "1" ] || fail "cursor left hidden"
  tm capture-pane -p -t run | grep -qF "ORBIPLOT MENU" && fail "the program's screen was left behind"
}

# 1. Title screen, the two answers, the main menu, Scroll Lock, Ctrl-C.
start 90 28
if wait_for "Which drive has the data to be graphed"; then
  [ "$(pane '#{alternate_on}')" = "1" ] || fail "not on the alternate screen while running"
  wait_for "Scroll Lock off"
  tm send-keys -t run a Enter
  wait_for "Indicate printer:"
  tm send-keys -t run e Enter
  wait_for "ORBIPLOT MENU"
  wait_for "1-Plot          3-Load                          7-Kyoff"
  wait_for "Alt+1…0 or Ctrl-F 1…0: F1…F10"
  idle "at the main menu"
  # A refused key rings the bell.
  tm send-keys -t run F8
  sleep 0.5
  idle "after a bell"
  tm send-keys -t run F12
  wait_for "Scroll Lock ON"
  tm send-keys -t run C-s
  wait_for "Scroll Lock off"
  # xterm's meta-sends-Escape mode is set only where the terminal tells its state: tmux,
  # which does not, is sent nothing of it (nor, further down, a request to grow).
  sent '\033[?1036h' && fail "tmux was sent xterm's meta-sends-Escape mode"
  # F1 starts a plot run, whose key bar offers only F9; F9 goes back to the menu.
  tm send-keys -t run F1
  wait_for "9-Menu"
  tm send-keys -t run F9
  wait_for "ORBIPLOT MENU"
  tm send-keys -t run C-c
  check_restored 0
fi
tm kill-session -t run 2> /dev/null

# 2. A terminal of 80 x 24 that does not take the request to grow (tmux) is not sent it, and
# shows the notice until the window is larger. The PC keys typed meanwhile act on nothing
# (they would answer the drive question unseen), the host's own do (F12); then the title
# as it was, with the Scroll Lock that F12 set; SIGTERM.
start 80 24
if wait_for "at least 80 x 25"; then
  sent '\033[8;' && fail "tmux was asked to grow"
  tm send-keys -t run a Enter F12
  sleep 1
  tm resize-window -t run -x 85 -y 26
  wait_for "Which drive has the data to be graphed"
  wait_for "Scroll Lock ON"
  tm capture-pane -p -t run | grep -qF "Indicate printer:" &&
    fail "keys typed while the notice stood answered the drive question"
  kill -TERM "$(cat "$work/pid")"
  check_restored 143
fi
tm kill-session -t run 2> /dev/null

# 3. A grid plot made with Alt+1 and Ctrl-F 0 for F1 and F10: the graphics screen as braille
# with its text rows, no grid line shown as a line or block character; labels typed in
# label mode (Alt+6) show as their letters; Alt+9 goes back to the menu.
start 80 25
if wait_for "Which drive has the data to be graphed"; then
  to_menu n
  tm send-keys -t run M-1
  wait_for "WEEKLY"
  tm send-keys -t run -l WEEKLY
  tm send-keys -t run Enter
  wait_for "CASH SALES"
  tm send-keys -t run -l CASH
  tm send-keys -t run Enter
  wait_for "PLOT CONFIGURATION MENU FOR : WEEKLY"
  for key in 3 Enter 22 Enter 2 Enter 78 Enter Y Enter N Enter Y Enter Enter Enter N C-f 0; do
    tm send-keys -t run "$key"
  done
  wait_for "X-axis:  1  to  26"
  idle "at the plot"
  # The frame's horizontal edges are runs of braille dots, and so are the grid lines: the
  # rows of the picture hold no box-drawing, block or underscore character.
  tm capture-pane -p -t run | grep -q "⠉⠉⠉⠉⠉⠉⠉⠉" || fail "no braille frame"
  tm capture-pane -p -t run | sed -n '1,23p' > "$work/rows"
  LC_ALL=C.UTF-8 grep -nP '[\x{2500}-\x{259F}_]' "$work/rows" &&
    fail "lines of the grid shown as characters"
  tm capture-pane -p -t run | grep -qF "Scroll Lock" && fail "a status line on a 25-row terminal"
  # Label mode: the letters typed onto the cell grid show as letters, the cursor as dots.
  # Escape, then after a pause a digit: Escape means nothing there, the digit is typed.
  tm send-keys -t run M-6
  wait_for "Label mode active"
  tm send-keys -t run -l 'Q-'
  wait_for "Q-⣿"
  tm send-keys -t run Escape
  sleep 0.5
  tm send-keys -t run 1
  wait_for "Q-1⣿"
  # Label mode has no end key of its own: Alt+9 (F9) goes back to the menu.
  tm send-keys -t run M-9
  wait_for "ORBIPLOT MENU"
  tm send-keys -t run Escape
  check_restored 0
fi
tm kill-session -t run 2> /dev/null

# 4. Escape at the main menu ends the program at once, with no key after it.
start 80 25
if wait_for "Which drive has the data to be graphed"; then
  to_menu n
  tm send-keys -t run Escape
  check_restored 0
fi
tm kill-session -t run 2> /dev/null

# 5. The fatal-error screen (a character set without its image mark): any key ends the
# program with status 1.
mkdir -p "$work/badprogram"
printf 'not a character set\r\n' > "$work/badprogram/ortext.bin"
start 80 25 "--program-dir badprogram"
if wait_for "Press any key to exit"; then
  tm send-keys -t run x
  check_restored 1
fi
tm kill-session -t run 2> /dev/null

# 6. A crash: the terminal is given back before the program dies.
start 80 25
if wait_for "Which drive has the data to be graphed"; then
  kill -SEGV "$(cat "$work/pid")"
  check_restored any
fi
tm kill-session -t run 2> /dev/null

# 7. Every other signal that ends a run: the terminal exactly as it was (stty -a), exit
# status 128 + the signal; SIGSYS and SIGTRAP are crashes, which end the process by the
# signal itself, as SEGV does.
for sig in QUIT USR1 USR2 ALRM XCPU VTALRM PROF IO PWR STKFLT RTMIN RTMIN+1 RTMAX-1 RTMAX \
  SYS TRAP; do
  start 80 25
  if wait_for "Which drive has the data to be graphed"; then
    kill -s "$sig" "$(cat "$work/pid")"
    check_restored $((128 + $(kill -l "$sig")))
    cmp -s "$work/all-before" "$work/all-after" || fail "SIG$sig: stty -a differs"
  fi
  tm kill-session -t run 2> /dev/null
done

# 8. Ctrl-Z, and SIGTSTP from outside, stop the program and the script that started it, as
# they stop any terminal program, under an interactive shell with job control that leaves
# the terminal's modes as the stopped job had them (dash): the shell comes back with the
# terminal as it was before the program (stty -g), on its normal screen with the cursor
# shown; fg brings back the same screen. Ctrl-F Ctrl-Z types the PC's code 26 (an arrow at
# the printer question). Escape then ends the program as usual.
cat > "$work/wrapper.sh" << WRAPPER
#!/bin/sh
cd '$work'
XDG_DATA_HOME='$work/data' sh -c 'echo \$\$ > pid; exec "$orbiplot" --drive A=drive --printer printer.prn'
echo \$? > status
WRAPPER
chmod +x "$work/wrapper.sh"
rm -f "$work/pid" "$work/status" "$work/modes-"*
if ! command -v dash > /dev/null; then
  echo "dash is not installed: the suspend checks are skipped"
else
  tm new-session -d -s run -x 80 -y 26 "cd '$work'; env PS1='$ ' ENV= dash -i"
  tm send-keys -t run "stty -g > modes-before; ./wrapper.sh" Enter
fi
if command -v dash > /dev/null && wait_for "Which drive has the data to be graphed"; then
  tm send-keys -t run a Enter
  wait_for "Indicate printer:"
  tm send-keys -t run C-f C-z
  wait_for "Indicate printer: →"
  tm capture-pane -p -t run > "$work/screen-before"
  for how in key signal; do
    rm -f "$work/modes-stopped"
    if [ "$how" = key ]; then
      tm send-keys -t run C-z
    else
      kill -TSTP "$(cat "$work/pid")"
    fi
    if ! shown_within 300 "Stopped"; then
      fail "$how: the shell did not come back"
      break
    fi
    [ "$(pane '#{alternate_on}')" = "0" ] || fail "$how: the shell is on the alternate screen"
    [ "$(pane '#{cursor_flag}')" = "1" ] || fail "$how: the shell's cursor is hidden"
    tm send-keys -t run "stty -g > modes-stopped" Enter
    filled_within 100 "$work/modes-stopped" &&
      cmp -s "$work/modes-before" "$work/modes-stopped" ||
      fail "$how: the terminal's modes are not the shell's while the program is stopped"
    tm send-keys -t run "clear; fg" Enter
    wait_for "Indicate printer: →"
    sleep 0.5
    tm capture-pane -p -t run | diff - "$work/screen-before" > /dev/null ||
      fail "$how: fg did not bring back the same screen"
  done
  tm send-keys -t run C-c
  wait_file "$work/status" && [ "$(cat "$work/status")" = 0 ] ||
    fail "exit status '$(cat "$work/status" 2> /dev/null)' after the stops, expected 0"
fi
tm kill-session -t run 2> /dev/null

# 9. SIGPIPE and SIGXFSZ change nothing (a write that meets them fails instead): the
# program goes on and ends as usual.
for sig in PIPE XFSZ; do
  start 80 25
  if wait_for "Which drive has the data to be graphed"; then
    kill -s "$sig" "$(cat "$work/pid")"
    tm send-keys -t run a Enter
    wait_for "Indicate printer:"
    tm send-keys -t run C-c
    check_restored 0
  fi
  tm kill-session -t run 2> /dev/null
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "terminal host: all checks passed"
