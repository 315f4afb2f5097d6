#!/usr/bin/env bash
# Opening Kestrow's notification brings its window forward, as the panel icon's Show Kestrow and a
# second launch do: a minimised window comes back, a covered one comes to the top, and either way
# it is the active window. Each case runs the real program on a session bus and an X server of the
# test's own, with openbox managing the windows (it minimises and stacks them as a desktop does)
# and a real notification server showing the notification: dunst, opened through dunstctl, and
# xfce4-notifyd, opened by a click on its Open button as a person would.
# The notification is the one a start posts when phases ran out while Kestrow was closed: the
# session file is written beforehand with a phase that ended a minute and a half ago.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"
xfce4_notifyd=/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd

# shellcheck source=tests/system/services/own_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  [[ -s "$case_dir/program.log" ]] && sed 's/^/  kestrow: /' "$case_dir/program.log"
  exit 1
}

# Waits up to 10 s for the command to succeed.
wait_for() {
  for _ in $(seq 1 200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

wm_state() { xprop -id "$1" WM_STATE | awk '/window state:/ {print $3}'; }
net_wm_state() { xprop -id "$1" _NET_WM_STATE; }
map_state() { xwininfo -id "$1" | awk '/Map State:/ {print $3}'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
# Kestrow's window lies above the covering one in openbox's stacking order (bottom first).
above_cover() {
  xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v k="$(printf '0x%x' "$window")" -v c="$(printf '0x%x' "$cover")" '
    { for (i = 5; i <= NF; i++) { if ($i == k) ki = i; if ($i == c) ci = i } }
    END { exit !(ki > ci && ci > 0) }'
}
is_forward() {
  [[ "$(map_state "$window")" == IsViewable && "$(wm_state "$window")" == Normal ]] || return 1
  ! net_wm_state "$window" | grep -q _NET_WM_STATE_HIDDEN || return 1
  (($(active_window) == window)) || return 1
  [[ -z "$cover" ]] || above_cover
}

# run_case <server> <how the window is put away>
run_case() {
  local server="$1" away="$2"
  case_dir="$work/$server-$away"
  mkdir -p "$case_dir/runtime" "$case_dir/state/Kestrow"
  chmod 700 "$case_dir/runtime" "$case_dir/state" "$case_dir/state/Kestrow"

  own_display 90
  # (xfce4-notifyd keeps its settings in xfconf; with none on this bus it runs on its defaults.)
  own_bus "$bus_config" "$case_dir" || fail "$server: the session bus did not start"

  openbox --sm-disable >"$case_dir/openbox.log" 2>&1 &
  pids+=("$!")
  wait_for xprop -root _NET_SUPPORTING_WM_CHECK || fail "$server: openbox did not start"

  case "$server" in
    dunst)
      printf '[global]\n    monitor = 0\n    follow = none\n    idle_threshold = 0\n    browser = /bin/true\n[urgency_normal]\n    timeout = 0\n' >"$case_dir/dunstrc"
      dunst -config "$case_dir/dunstrc" >"$case_dir/server.log" 2>&1 &
      ;;
    xfce4-notifyd) "$xfce4_notifyd" >"$case_dir/server.log" 2>&1 & ;;
  esac
  pids+=("$!")
  wait_for dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
    org.freedesktop.Notifications.GetServerInformation || fail "$server did not start: $(cat "$case_dir/server.log")"

  # A running session whose first one-minute phase ended 90 s ago.
  local now started
  now="$(date +%s%6N)"
  started=$((now - 90000000))
  printf '{"version":1,"sessionId":"open-test","status":"running","phases":[{"type":"focus","minutes":1},{"type":"breakTime","minutes":5}],"phaseIndex":0,"phaseStartedAt":%s,"endTime":%s,"soundEnabled":false,"notificationsEnabled":true}' \
    "$started" $((started + 60000000)) >"$case_dir/state/Kestrow/session.json"
  chmod 600 "$case_dir/state/Kestrow/session.json"

  cover=""
  "$program" >"$case_dir/program.log" 2>&1 &
  local kestrow=$!
  pids+=("$kestrow")
  window=""
  # Up to 30 s: the machine may be busy.
  for _ in $(seq 1 600); do
    window="$(xdotool search --onlyvisible --pid "$kestrow" --name '^Kestrow$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.05
  done
  [[ -n "$window" ]] || fail "$server: Kestrow shows no window"
  # A window that maps while openbox is still starting up is taken in without the focus (as at a
  # desktop's start); the user would click it, and so does the test: what is checked is that the
  # notification brings it back, not how openbox starts.
  wait_for is_forward || { xdotool windowactivate "$window" 2>/dev/null; wait_for is_forward; } ||
    fail "$server: Kestrow's window did not open in front (map state $(map_state "$window"), WM_STATE $(wm_state "$window"), active $(active_window))"

  local popup=""
  case "$server" in
    dunst) wait_for test "$(dunstctl count displayed)" = 1 || fail "dunst shows no notification" ;;
    xfce4-notifyd)
      for _ in $(seq 1 200); do
        popup="$(xdotool search --onlyvisible --class Xfce4-notifyd 2>/dev/null | while read -r w; do
          xwininfo -id "$w" | awk -v w="$w" '/Width:/ && $2 > 100 {print w}'; done | head -n 1 || true)"
        [[ -n "$popup" ]] && break
        sleep 0.05
      done
      [[ -n "$popup" ]] || fail "xfce4-notifyd shows no notification"
      ;;
  esac

  case "$away" in
    minimised)
      xdotool windowminimize "$window"
      wait_for test "$(map_state "$window")" = IsUnMapped || fail "$server: openbox did not minimise the window"
      [[ "$(wm_state "$window")" == Iconic ]] && net_wm_state "$window" | grep -q _NET_WM_STATE_HIDDEN ||
        fail "$server: the minimised window is not marked iconic and hidden"
      ;;
    covered)
      xmessage -geometry 1280x800+0+0 "over Kestrow" >/dev/null 2>&1 &
      pids+=("$!")
      for _ in $(seq 1 200); do
        cover="$(xdotool search --onlyvisible --class xmessage 2>/dev/null | head -n 1 || true)"
        [[ -n "$cover" ]] && break
        sleep 0.05
      done
      [[ -n "$cover" ]] || fail "$server: the covering window did not appear"
      xdotool windowactivate --sync "$cover"
      cover_active() { (($(active_window) == cover)); }
      wait_for cover_active || fail "$server: the covering window did not take the focus"
      above_cover && fail "$server: Kestrow's window is still above the covering one"
      ;;
  esac

  # The user opens the notification.
  case "$server" in
    dunst) dunstctl action 0 ;;
    xfce4-notifyd)
      # Its Open button, left of Stop alarm in the notification's bottom right corner (a click on
      # the body dismisses it there).
      local width height
      read -r width height < <(xwininfo -id "$popup" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
      xdotool mousemove --window "$popup" $((width - 155)) $((height - 31)) click 1
      ;;
  esac
  wait_for is_forward || fail "$server, $away: opening the notification did not bring the window forward (map state $(map_state "$window"), WM_STATE $(wm_state "$window"), $(net_wm_state "$window"), active $(active_window))"
  echo "PASS: $server: opening the notification brings the $away window forward"
  own_desktop_stop
}

for server in dunst xfce4-notifyd; do
  for away in minimised covered; do run_case "$server" "$away"; done
done
