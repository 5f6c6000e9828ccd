# Sourced by the tests that run under an X server of their own.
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
