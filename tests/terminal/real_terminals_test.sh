#!/usr/bin/env bash
# Runs the terminal host for real in the terminals people have, under Xvfb: xterm as a
# VT340 (sixel images, its default font's cells only 6 pixels wide), mlterm (sixel),
# kitty (its own image protocol, on software OpenGL), st and lxterminal (built on VTE,
# whose F10 opens its menu bar; braille cells). kitty and st, which log the requests they
# do not know, must log nothing. In the others a plot is made with keys that terminal
# lets through, and the screenshot's cell area must come to show, thresholded at 128, the
# headless dump of the same screen as the terminal host scales it (in xterm's cells of 6
# pixels, the printed text drawn from the small set, whose 0, 8, X, K, Y and V all
# differ); xterm (which is let grow) starts at 80 x 24 and must take the request to grow
# to 80 x 26, gets F1 and F10 as Ctrl-F 1 and Ctrl-F 0 and prints with Alt+4; in
# lxterminal a whole plot, save and print are made with Alt+digit keys alone, and the
# saved plot and the printout must be those of the headless run. A program's key wait is
# told by its threads all asleep with its input read, never by fixed pauses.
# On Debian a terminal that is missing fails the test (scripts/deps.sh installs them all);
# elsewhere it is skipped with a message.
# Usage: real_terminals_test.sh ORBIPLOT PIXELS_CHECK EXAMPLES_FOLDER
set -u
orbiplot=$(realpath "$1")
check=$(realpath "$2")
examples=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
. "$here/../window/xvfb.sh"
need_x_tools

work=$(mktemp -d)
xvfb_pid=""
terminal_pid=""
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
ran=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

start_xvfb "$work" || exit 1
cd "$work" || exit 1
# The terminals' own settings stay out: a home of their own.
mkdir -p home dumps drive-h
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
cp "$examples/WEEKLY.LST" drive-h/

# The dumps, the saved plot and the printout every terminal is compared with.
cat > session.keys << 'KEYS'
a<Enter>e<Enter><F1>WEEKLY<Enter>CASH<Enter>
3<Enter>22<Enter>2<Enter>78<Enter>Y<Enter>N<Enter>Y<Enter><Enter><Enter>N<F10>{dump plot}
<F2>TERM<Enter>{dump saved}<F4>
KEYS
if ! "$orbiplot" --host headless --keys session.keys --drive A=drive-h --printer h.prn \
  --dump-dir dumps; then
  echo "FAIL: the headless run failed"
  exit 1
fi

# The program inside the terminal NAME waits for a go file, then runs on drive-NAME; its
# process id and exit status land in NAME.pid and NAME.status.
cat > run.sh << 'RUN'
#!/bin/sh
cd "$(dirname "$0")"
while ! [ -e "$1.go" ]; do sleep 0.05; done
sh -c 'echo $$ > "$1.pid"; exec "$2" --drive "A=drive-$1" --printer "$1.prn"' sh "$1" "$2"
echo $? > "$1.status"
RUN
chmod +x run.sh

# Whether terminal TOOL is here: on Debian a missing one is a failure.
have() {
  command -v "$1" > /dev/null && return 0
  if [ -e /etc/debian_version ]; then
    fail "$1 is not installed (scripts/deps.sh installs it)"
  else
    echo "$1 is not installed: skipped"
  fi
  return 1
}

# The names of the windows there are, for a message.
window_names() {
  xdotool search --name . 2> /dev/null | while read -r w; do
    printf "'%s' " "$(xdotool getwindowname "$w" 2> /dev/null)"
  done
}

# Starts a terminal (the command after NAME), running the program on a fresh drive; the
# window's id in $wid once it is shown, with the keyboard.
open_terminal() {
  name=$1
  shift
  rm -rf "drive-$name" "$name".*
  mkdir "drive-$name"
  cp "$examples/WEEKLY.LST" "drive-$name/"
  "$@" > "$name.log" 2>&1 &
  terminal_pid=$!
  # A terminal on a busy machine now and then never maps its window; it gets one more go.
  if ! find_window "^orbi-$name\$"; then
    echo "$name: no window appeared, starting it once more ($(window_names))"
    kill "$terminal_pid" 2> /dev/null
    wait "$terminal_pid" 2> /dev/null
    "$@" > "$name.log" 2>&1 &
    terminal_pid=$!
  fi
  if ! find_window "^orbi-$name\$"; then
    local state="it has ended"
    kill -0 "$terminal_pid" 2> /dev/null && state="it still runs"
    fail "$name: no window appeared ($state; windows: $(window_names)): $(tail -n 3 "$name.log")"
    return 1
  fi
  focus_window && return 0
  fail "$name: the window did not take the focus"
  return 1
}

# Lets the program start, and waits for its first key wait.
go() {
  touch "$name.go"
  for _ in $(seq 1 300); do
    [ -s "$name.pid" ] && break
    sleep 0.1
  done
  pid=$(cat "$name.pid" 2> /dev/null)
  if [ -z "$pid" ] || ! "$check" waiting "$pid" 1 > wait.out 2>&1; then
    fail "$name: the program did not start: $(cat wait.out 2> /dev/null)"
    return 1
  fi
}

# The bytes a terminal sends for a key of xdotool's name.
key_bytes() {
  case $1 in
    alt+*) echo 2 ;;
    F[1-4]) echo 3 ;; # ESC O P ... ESC O S
    F*) echo 5 ;;     # ESC [ 1 5 ~ ...
    *) echo 1 ;;
  esac
}

# Types "t TEXT" (the text) and "k KEYS" (keys by xdotool's names), in order, then waits
# until the program has read every byte of them and waits for the next key, so that no
# key of the next screen comes while this one is still being answered.
typed() {
  local read what="$*" key
  read=$("$check" read "$pid")
  while [ $# -ge 2 ]; do
    case $1 in
      t)
        xdotool type --delay 20 "$2"
        read=$((read + ${#2}))
        ;;
      k)
        xdotool key --delay 30 $2
        for key in $2; do read=$((read + $(key_bytes "$key"))); done
        ;;
    esac
    shift 2
  done
  "$check" waiting "$pid" "$read" > wait.out 2>&1 && return 0
  fail "$name: after '$what': $(cat wait.out)"
  return 1
}

# The plot run, F1 and F10 typed as the given xdotool key names: the two answers, the
# chooser, the field, the form (typed in one go, as a quick typist does), the plot.
plot() {
  typed t a k Return &&
    typed t e k Return &&
    typed k "$1" &&
    typed t WEEKLY k Return &&
    typed t CASH k Return &&
    typed t 3 k Return t 22 k Return t 2 k Return t 78 k Return t Y k Return t N k Return \
      t Y k "Return Return Return" t N &&
    typed k "$2"
}

# Waits (up to 60 s) until the terminal shows the dump NAME in its own pixels.
# With ORBI_KEEP_SHOTS=DIR the last screenshot is kept there as NAME-DUMP.png.
expect_picture() {
  local shown=1
  for _ in $(seq 1 200); do
    if import -window "$wid" shot.png 2> /dev/null &&
      "$check" terminal shot.png "dumps/$1.png" > check.out; then
      shown=0
      break
    fi
    sleep 0.3
  done
  [ -n "${ORBI_KEEP_SHOTS:-}" ] && cp shot.png "$ORBI_KEEP_SHOTS/$name-$1.png"
  [ "$shown" = 0 ] || fail "$name does not show '$1': $(cat check.out 2> /dev/null)"
  return $shown
}

# Escape at the plot (or the key given: Ctrl-C while the too-small notice stands, where
# the PC's keys are dropped) ends the program, with status 0; the terminal goes with it.
ended() {
  local key=${1:-Escape}
  xdotool key "$key"
  for _ in $(seq 1 300); do
    [ -s "$name.status" ] && break
    sleep 0.1
  done
  [ "$(cat "$name.status" 2> /dev/null)" = 0 ] ||
    fail "$name: exit status '$(cat "$name.status" 2> /dev/null)' after $key, expected 0"
  for _ in $(seq 1 100); do
    kill -0 "$terminal_pid" 2> /dev/null || break
    sleep 0.1
  done
  kill "$terminal_pid" 2> /dev/null
  wait "$terminal_pid" 2> /dev/null
  terminal_pid=""
}

# The terminal logged nothing on its standard error (kept in NAME.log) about what the
# program sent it: a request it does not know.
quiet_log() {
  [ -s "$name.log" ] && fail "$name logged: $(head -n 5 "$name.log")"
}

# The cells of the characters given, on the data line or the key bar of the dump DUMP (the
# first place of each in rows 24 and 25 of DUMP.txt), all differ in the screenshot SHOT.
distinct_cells() {
  local shot=$1 dump=$2 c row line prefix found cells=()
  shift 2
  for c in "$@"; do
    found=""
    for row in 24 25; do
      line=$(sed -n "${row}p" "dumps/$dump.txt")
      prefix=${line%%"$c"*}
      if [ "$prefix" != "$line" ]; then
        found="$row $((${#prefix} + 1))"
        break
      fi
    done
    if [ -z "$found" ]; then
      fail "$name: no '$c' on the data line or the key bar of '$dump'"
      return 1
    fi
    cells+=($found)
  done
  "$check" cells "$shot" "${cells[@]}" > cells.out ||
    fail "$name: the cells of $* do not all differ: $(cat cells.out)"
  [ -n "${ORBI_KEEP_SHOTS:-}" ] && cp cells.out "$ORBI_KEEP_SHOTS/$name-cells.txt"
}

# The same file as the headless run's.
same_file() {
  cmp -s "$1" "$2" || fail "$name: $1 differs from the headless run's $2"
}

# The terminals' colours are neither black nor white, so that the picture stands out.
bg='#3050a0'
fg='#e0e0a0'

# 1. xterm, a VT340 with sixel images, 80 x 24 at start and allowed to grow: the program
# asks it to grow to 80 x 26. Ctrl-F 1 and Ctrl-F 0 for F1 and F10; Alt+4 prints, through
# the meta-sends-Escape mode the program sets.
if have xterm && open_terminal xterm xterm -ti vt340 -geometry 80x24 -bg "$bg" -fg "$fg" \
  -xrm 'XTerm*allowWindowOps: true' -T orbi-xterm -e ./run.sh xterm "$orbiplot"; then
  ran=$((ran + 1))
  before=$(xdotool getwindowgeometry "$wid" | grep Geometry)
  if go; then
    after=$(xdotool getwindowgeometry "$wid" | grep Geometry)
    rows=$(stty -F "$(readlink "/proc/$pid/fd/0")" size | cut -d' ' -f1)
    [ "$rows" = 26 ] || fail "xterm: $rows rows after the request to grow ($before, then $after)"
    # Its cells are 6 pixels wide: the printed text is drawn from the small set, where 0 and
    # 8, X and K, Y and V stay apart.
    plot "ctrl+f 1" "ctrl+f 0" && expect_picture plot && distinct_cells shot.png plot 0 8 X K Y V
    typed k alt+4 && same_file xterm.prn h.prn
    ended
  fi
fi

# 2. mlterm (sixel), with its function keys.
if have mlterm && open_terminal mlterm mlterm -g 80x26 --sbmod=none --bg="$bg" --fg="$fg" \
  -T orbi-mlterm -e ./run.sh mlterm "$orbiplot"; then
  ran=$((ran + 1))
  go && plot F1 F10 && expect_picture plot
  ended
fi

# 3. kitty (its image protocol) on software OpenGL, with its function keys.
if have kitty && open_terminal kitty env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE \
  -o background="$bg" -o foreground="$fg" -o window_padding_width=0 \
  -o initial_window_width=80c -o initial_window_height=26c -o remember_window_size=no \
  -T orbi-kitty ./run.sh kitty "$orbiplot"; then
  ran=$((ran + 1))
  go && plot F1 F10 && expect_picture plot
  ended
  quiet_log
fi
# kitty again at 80 x 24, which it does not grow from: the program asks it nothing it does
# not know (no resize request, no meta mode), so kitty logs nothing.
if have kitty && open_terminal kitty24 env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE \
  -o initial_window_width=80c -o initial_window_height=24c -o remember_window_size=no \
  -T orbi-kitty24 ./run.sh kitty24 "$orbiplot"; then
  go && ended ctrl+c
  quiet_log
fi

# 4. st, which logs every request it does not know, at 80 x 24: the program sends it none.
if have st && open_terminal st st -g 80x24 -t orbi-st -e ./run.sh st "$orbiplot"; then
  ran=$((ran + 1))
  go && ended ctrl+c
  quiet_log
fi

# 5. lxterminal (VTE, braille cells): a whole plot, save and print with Alt+digit alone.
if have lxterminal && open_terminal lx lxterminal --geometry=80x26 --title=orbi-lx \
  -e "./run.sh lx $orbiplot"; then
  ran=$((ran + 1))
  if go && plot alt+1 alt+0; then
    typed k alt+2 && typed t TERM k Return && typed k alt+4
    [ -n "${ORBI_KEEP_SHOTS:-}" ] && import -window "$wid" "$ORBI_KEEP_SHOTS/lx-printed.png"
    same_file drive-lx/TERM.PLT drive-h/TERM.PLT
    same_file lx.prn h.prn
  fi
  ended
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
if [ "$ran" -eq 0 ]; then
  echo "no terminal to run: skipped"
  exit 77
fi
echo "real terminals: all checks passed"
