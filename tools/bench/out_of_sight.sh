#!/usr/bin/env bash
# Takes a program's window out of sight on the current X display, for peers.sh, and checks that it
# got there before a measurement starts.
#
# Usage: tools/bench/out_of_sight.sh minimise|restore|cover|state WINDOW_ID
#   minimise  starts openbox when no window manager runs, waits until it manages the window, then
#             asks it to iconify the window the way a panel or the title bar's button does
#             (WM_CHANGE_STATE); done when the window is unmapped and its WM_STATE is Iconic
#   restore   asks the window manager to activate the window again (_NET_ACTIVE_WINDOW); done when
#             the window is viewable and its WM_STATE is Normal
#   cover     maps an ordinary window over the whole screen (an xmessage, kept open until it is
#             killed) and checks that the program's window is still mapped beneath it
# A window manager started here, and the cover, are left running: they belong to the measurement
# and end with it. Prints what it sees; exits non-zero when the window does not reach the state.
set -euo pipefail
(($# == 2)) || { echo "usage: $0 minimise|restore|cover|state WINDOW_ID" >&2; exit 2; }
action=$1 win=$2

wm_state() { xprop -id "$win" WM_STATE 2>/dev/null | awk '/window state:/{print $3}'; }
map_state() { xwininfo -id "$win" 2>/dev/null | awk '/Map State:/{print $3}'; }
# wait_for WHAT COMMAND...: polls COMMAND for up to 10 s, since on a machine busy with other jobs a
# window manager can take seconds to start.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$action $win: timed out waiting until $what (WM_STATE=$(wm_state) map=$(map_state))" >&2
  return 1
}
is() { [[ "$(wm_state)" == "$1" && "$(map_state)" == "$2" ]]; }
cover_shown() { xdotool search --onlyvisible --classname kestrow_bench_cover >/dev/null; }
report() { echo "$action $win: WM_STATE=$(wm_state) map=$(map_state)"; }

case "$action" in
  minimise)
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      openbox --sm-disable &
    fi
    wait_for "the window manager manages the window" is Normal IsViewable
    xdotool windowminimize "$win"
    wait_for "the window is iconified" is Iconic IsUnMapped
    ;;
  restore)
    xdotool windowactivate "$win"
    wait_for "the window is back" is Normal IsViewable
    ;;
  cover)
    read -r width height < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
    xmessage -name kestrow_bench_cover -geometry "${width}x${height}+0+0" \
      "This window covers the measured program." &
    wait_for "the cover is mapped" cover_shown
    [[ "$(map_state)" == IsViewable ]] || { report >&2; exit 1; }
    ;;
  state) ;;
  *) echo "usage: $0 minimise|restore|cover|state WINDOW_ID" >&2; exit 2 ;;
esac
report
