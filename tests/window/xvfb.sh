# Sourced by the tests that run under an X server of their own.
#
# need_x_tools: without Xvfb the test is skipped (exit status 77); without xdotool (which
# types) or ImageMagick's import (which takes screenshots) it fails.
need_x_tools() {
  if ! command -v Xvfb > /dev/null; then
    echo "Xvfb is not installed: skipped"
    exit 77
  fi
  for tool in xdotool import; do
    if ! command -v "$tool" > /dev/null; then
      echo "FAIL: $tool is not installed (scripts/deps.sh installs it)"
      exit 1
    fi
  done
}
#
# start_xvfb WORK: starts Xvfb, which picks a free display number and writes it to
# descriptor 3; sets DISPLAY to it (even on a desktop that has a display of its own, and
# without a Wayland one) and xvfb_pid. Returns 1, with the server's log, when it does not
# start.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$1/display" 2> "$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$1/display" ] && break
    sleep 0.1
  done
  if ! [ -s "$1/display" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$1/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$1/display")"
  unset WAYLAND_DISPLAY
}

# find_window PATTERN: the id of the shown window whose name matches PATTERN in $wid, once
# it is shown (within 60 seconds); returns 1 when none is.
find_window() {
  wid=""
  for _ in $(seq 1 600); do
    wid=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1)
    [ -n "$wid" ] && return 0
    sleep 0.1
  done
  return 1
}

# focus_window: gives the window $wid the keyboard (within 10 seconds); returns 1 when it
# does not take it.
focus_window() {
  for _ in $(seq 1 100); do
    xdotool windowfocus "$wid" 2> /dev/null
    [ "$(xdotool getwindowfocus 2> /dev/null)" = "$wid" ] && return 0
    sleep 0.1
  done
  return 1
}
