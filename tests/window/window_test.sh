#!/usr/bin/env bash
# Runs the window host for real under Xvfb. One key script is run headless for its dumps;
# the same keys are typed into the window with xdotool, and after each group the window's
# screenshot must come to show the dump scaled as the window scales it: the title, the
# questions, the menu (also after refused keys ring the bell), the chooser, the forms, the
# plot (also after resizing the window wider and taller, and narrower than the picture),
# F10, F6 and F7 typed as Alt+digit and Ctrl-F digit, label mode with the real Scroll Lock
# key (steps of 8 pixels while it is on, also after the keyboard went elsewhere). Then the
# close button, --integer-scale with its whole multiples and Ctrl-C, SIGTERM, a missing
# display, and a headless run that never loads SDL. While the program waits for a key (at
# the menu, after the bells have sounded, at the plot) it must not wake at all: the context
# switches of all its threads are counted over two seconds, a window in which the old pace
# of ten wake-ups a second would show twenty.
# Usage: window_test.sh ORBIPLOT PIXELS_CHECK EXAMPLES_FOLDER
set -u
orbiplot=$(realpath "$1")
check=$(realpath "$2")
examples=$(realpath "$3")
. "$(dirname "$(realpath "$0")")/xvfb.sh"
need_x_tools

work=$(mktemp -d)
xvfb_pid=""
run_pid=""
cleanup() {
  [ -n "$run_pid" ] && kill -9 "$run_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A display of its own; the window on it, even on a desktop that has another; no sound.
start_xvfb "$work" || exit 1
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

mkdir -p "$work/drive-h" "$work/drive-w" "$work/dumps"
cp "$examples/WEEKLY.LST" "$work/drive-h/"
cp "$examples/WEEKLY.LST" "$work/drive-w/"
cd "$work" || exit 1

# The dumps the window is compared with.
cat > session.keys << 'EOF'
{dump title}a<Enter>{dump printer}e<Enter>{dump menu}<F1>{dump chooser}
WEEKLY<Enter>{dump fields}CASH<Enter>{dump form}
3<Enter>22<Enter>2<Enter>78<Enter>N<Enter>Y<Enter>Y<Enter><Enter><Enter>N{dump filled}
<F10>{dump plot}<F6>{dump label0}<F7><F7>
{scrolllock on}<Right><Right>X{dump label1}{scrolllock off}<Right>Y{dump label2}
EOF
if ! "$orbiplot" --host headless --keys session.keys --drive A=drive-h --printer h.prn \
  --dump-dir dumps; then
  echo "FAIL: the headless run failed"
  exit 1
fi

# Starts the window host; its window id in $wid, once it is shown and has the focus.
start() {
  rm -f status
  (
    "$orbiplot" --host window "$@" --drive A=drive-w --printer w.prn 2> window.err
    echo $? > status
  ) &
  run_pid=$!
  if ! find_window '^ORBIPLOT'; then
    fail "no window appeared: $(cat window.err)"
    return 1
  fi
  focus
}

# Gives the window the keyboard.
focus() {
  focus_window && return 0
  fail "the window did not take the focus"
  return 1
}

# The window's title says Scroll Lock is on.
scroll_lock_shown() {
  for _ in $(seq 1 100); do
    case "$(xdotool getwindowname "$wid")" in
      *"Scroll Lock"*) return 0 ;;
    esac
    sleep 0.1
  done
  fail "the title does not show Scroll Lock on ($1)"
}

# Waits (up to 60 s, for slow sanitizer builds) until the window shows the dump NAME.
expect() {
  local name=$1
  shift
  for _ in $(seq 1 300); do
    if import -window "$wid" shot.png 2> /dev/null &&
      "$check" window shot.png "dumps/$name.png" --json "dumps/$name.json" "$@" > check.out; then
      return 0
    fi
    sleep 0.2
  done
  fail "the window does not show '$name': $(cat check.out 2> /dev/null)"
  return 1
}

# Waits for the run to end and checks its exit status.
ended() {
  for _ in $(seq 1 300); do
    [ -s status ] && break
    sleep 0.1
  done
  if ! [ -s status ]; then
    fail "the program did not end ($1)"
    kill -9 "$run_pid" 2> /dev/null
    return 1
  fi
  [ "$(cat status)" = "$2" ] || fail "$1: exit status $(cat status), expected $2: $(cat window.err)"
  run_pid=""
}

# The context switches of all the program's threads over two seconds: 0 for a program
# that sleeps until something happens.
idle() {
  local pid before after
  pid=$(pgrep -P "$run_pid" -f orbiplot)
  count() {
    cat /proc/"$pid"/task/*/status 2> /dev/null |
      awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
  }
  sleep 0.5
  before=$(count)
  sleep 2
  after=$(count)
  [ "$((after - before))" = 0 ] || fail "$((after - before)) wake-ups in two seconds $1"
}

keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }
resize() {
  # At the top left, so that the whole window lies on the screen the screenshot is cut from.
  xdotool windowmove "$wid" 0 0
  xdotool windowsize "$wid" "$1" "$2"
  for _ in $(seq 1 100); do
    xdotool getwindowgeometry "$wid" | grep -q "Geometry: $1x$2" && return 0
    sleep 0.1
  done
  fail "the window was not resized to $1 x $2"
}

# 1. A whole session, with resizing and label mode; the close button ends it.
if start; then
  expect title &&
    type_text a && keys Return && expect printer &&
    type_text e && keys Return && expect menu && idle "at the menu" &&
    keys F8 F8 && expect menu && idle "after the bells" &&
    keys F1 && expect chooser &&
    type_text WEEKLY && keys Return && expect fields &&
    type_text CASH && keys Return && expect form
  for k in 3 Return 22 Return 2 Return 78 Return N Return Y Return Y Return Return Return N; do
    case $k in
      Return) keys Return ;;
      *) type_text "$k" ;;
    esac
  done
  # Alt+0 is F10, Ctrl-F 6 is F6; Alt+7 twice hides and shows the key row, and types no
  # digit onto the label screen.
  expect filled && keys alt+0 && expect plot && idle "at the plot"
  # Wider than 4:3, then taller: the picture keeps its shape, black beside or above it.
  resize 1000 500 && expect plot
  resize 500 700 && expect plot
  resize 640 480 && expect plot
  keys ctrl+f 6 && expect label0
  keys alt+7 && keys alt+7 && expect label0
  keys Scroll_Lock
  scroll_lock_shown "pressed"
  # The state stays while another window has the keyboard.
  "$check" unfocus
  sleep 0.5
  focus && scroll_lock_shown "after the focus came back"
  keys Right Right && type_text X && expect label1
  keys Scroll_Lock && keys Right && type_text Y && expect label2
  "$check" close "$wid"
  ended "the close button" 0
fi

# 2. Whole multiples: 640 x 400 at start, 1280 x 800 in a window large enough; Ctrl-C.
if start --integer-scale; then
  geometry=$(xdotool getwindowgeometry "$wid")
  case "$geometry" in
    *"Geometry: 640x400"*) ;;
    *) fail "the integer-scale window does not start at 640 x 400: $geometry" ;;
  esac
  expect title --integer
  resize 1400 900 && expect title --integer
  keys ctrl+c
  ended "Ctrl-C" 0
fi

# 3. SIGTERM ends the run as it ends a terminal's.
if start; then
  expect title
  kill -TERM "$(pgrep -P "$run_pid" -f orbiplot)" 2> /dev/null
  ended "SIGTERM" 143
fi

# 4. Without a display there is no window: a one-line refusal, status 2.
DISPLAY="" WAYLAND_DISPLAY="" "$orbiplot" --host window --drive A=drive-w 2> nodisplay.err
status=$?
[ "$status" = 2 ] || fail "without a display: exit status $status, expected 2"
grep -q "^orbiplot: cannot open a window" nodisplay.err ||
  fail "without a display: $(cat nodisplay.err)"

# 5. A headless run loads no SDL library, not even the window host's own look-up.
LD_DEBUG=libs "$orbiplot" --host headless --keys session.keys --drive A=drive-h \
  --printer h.prn --dump-dir dumps2 2> libs.log > /dev/null
grep -q "libSDL2" libs.log && fail "a headless run loaded SDL"
grep -q "libc.so" libs.log || fail "LD_DEBUG did not report the libraries loaded"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "window host: all checks passed"
