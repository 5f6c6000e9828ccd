#!/usr/bin/env bash
# The terminal host, in tmux, when the listing chosen is taken away while the field chooser
# asks for the field: removed, replaced by a named pipe, replaced by a folder. Each time
# the chooser's own "No such file..." on row 1, any key, the main menu, and an ordinary end;
# never the fatal-error screen.
# Usage: file_gone_test.sh ORBIPLOT EXAMPLES_FOLDER
set -u
orbiplot=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$0")/tmux_session.sh"

# Starts the program and goes as far as the field question for WEEKLY.LST.
at_field_question() {
  rm -rf "$work/drive" "$work/status"
  mkdir -p "$work/drive"
  cp "$examples/WEEKLY.LST" "$work/drive/WEEKLY.LST"
  tm new-session -d -s run -x 80 -y 25 \
    "cd '$work'; XDG_DATA_HOME='$work/data' '$orbiplot' --drive A=drive --printer printer.prn; echo \$? > status; sleep 60"
  to_main_menu || return 1
  tm send-keys -t run F1
  shown_within 300 "WEEKLY" || { fail "no chooser"; return 1; }
  tm send-keys -t run w Enter
  shown_within 300 "which field do you want plotted:" || { fail "no field question"; return 1; }
}

for change in removed pipe folder; do
  if at_field_question; then
    rm "$work/drive/WEEKLY.LST"
    case $change in
      pipe) mkfifo "$work/drive/WEEKLY.LST" ;;
      folder) mkdir "$work/drive/WEEKLY.LST" ;;
    esac
    tm send-keys -t run r Enter
    shown_within 50 "No such file. Press any key to continue." || fail "$change: no message"
    if tm capture-pane -p -t run | grep -qF "error ="; then fail "$change: the fatal-error screen"; fi
    tm send-keys -t run x
    shown_within 50 "ORBIPLOT MENU" || fail "$change: no main menu after the key"
    tm send-keys -t run Escape
    if filled_within 50 "$work/status"; then
      [ "$(cat "$work/status")" = 0 ] || fail "$change: exit status $(cat "$work/status")"
    else
      fail "$change: Escape did not end the program"
    fi
  fi
  tm kill-session -t run 2> /dev/null
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "a listing gone at the field question: the message and the main menu, each time"
