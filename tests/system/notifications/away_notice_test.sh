#!/usr/bin/env bash
# The notice that a focus phase waits since the person was away, posted by the timer itself on
# real notification servers: it offers Resume, Restart the phase and Stop, and each button pressed
# does that, once: on dunst through its context menu (its dmenu answers with the button's line), on
# xfce4-notifyd by a click on the button where it is drawn. Each case runs on an X server and a
# session bus of the test's own. The notice as each server shows it stays in SHOTS as
# <server>-<button>.png.
# usage: away_notice_test.sh PROBE BUS_CONFIG SHOTS
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
probe="$1"
bus_config="$2"
shots="$3"
mkdir -p "$shots"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
xfce4_notifyd=/usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd

# shellcheck source=tests/system/services/own_desktop.sh
source "$here/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  local log
  for log in "$case_dir"/*.log "$case_dir"/probe.out; do [[ -s "$log" ]] && echo "--- $(basename "$log"):" && tail -n 20 "$log"; done
  exit 1
}
wait_for() {
  for _ in $(seq 1 400); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
probe_said() { grep -qx "$1" "$case_dir/probe.out"; }

# run_case <server> <button label> <what the press did>
run_case() {
  local server="$1" label="$2" did="$3"
  local name="$server-${label//[^a-zA-Z0-9]/_}"
  case_dir="$work/$name"
  mkdir -p "$case_dir"
  own_display 90
  own_bus "$bus_config" "$case_dir" || fail "$server: the session bus did not start"
  case "$server" in
    dunst)
      # dunst's menu lists the notification's actions a line each; its dmenu answers with one.
      printf '#!/bin/sh\ngrep -m 1 -F %q\n' "$label" >"$case_dir/pick.sh"
      chmod +x "$case_dir/pick.sh"
      printf '[global]\n    monitor = 0\n    follow = none\n    idle_threshold = 0\n    browser = /bin/true\n    dmenu = %s\n[urgency_normal]\n    timeout = 0\n' \
        "$case_dir/pick.sh" >"$case_dir/dunstrc"
      dunst -config "$case_dir/dunstrc" >"$case_dir/server.log" 2>&1 &
      ;;
    xfce4-notifyd) "$xfce4_notifyd" >"$case_dir/server.log" 2>&1 & ;;
  esac
  pids+=("$!")
  wait_for dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
    org.freedesktop.Notifications.GetServerInformation || fail "$server did not start"

  "$probe" >"$case_dir/probe.out" 2>"$case_dir/probe.log" &
  local probe_pid=$!
  pids+=("$probe_pid")
  wait_for probe_said posted || fail "$server: the notice was not posted"

  case "$server" in
    dunst)
      wait_for test "$(dunstctl count displayed)" = 1 || fail "dunst shows no notification"
      import -window root -crop 420x160+860+0 "$shots/$name.png" 2>/dev/null || true
      dunstctl context
      ;;
    xfce4-notifyd)
      local popup=""
      for _ in $(seq 1 200); do
        popup="$(xdotool search --onlyvisible --class Xfce4-notifyd 2>/dev/null | while read -r w; do
          xwininfo -id "$w" | awk -v w="$w" '/Width:/ && $2 > 100 {print w}'; done | head -n 1 || true)"
        [[ -n "$popup" ]] && break
        sleep 0.05
      done
      [[ -n "$popup" ]] || fail "xfce4-notifyd shows no notification"
      # Drawn whole: the same buttons twice in a row.
      local buttons="" before=""
      for _ in $(seq 1 100); do
        buttons="$(/usr/bin/python3 "$here/notification_buttons.py" "$popup" 2>/dev/null || true)"
        [[ -n "$buttons" && "$buttons" == "$before" ]] && break
        before="$buttons"
        sleep 0.1
      done
      import -window "$popup" "$shots/$name.png" 2>/dev/null || true
      mapfile -t places <<<"$buttons"
      # Open and Stop alarm come first, then the notice's own, in the order it gives them.
      local index
      case "$label" in
        "Resume") index=2 ;;
        "Restart the phase") index=3 ;;
        "Stop") index=4 ;;
      esac
      ((${#places[@]} == 5)) || fail "xfce4-notifyd shows ${#places[@]} buttons, not 5: '${places[*]}'"
      local x y
      read -r x y <<<"${places[index]}"
      xdotool mousemove --window "$popup" "$x" "$y" click 1
      ;;
  esac
  wait "$probe_pid" || fail "$server: pressing $label did nothing"
  [[ "$(cat "$case_dir/probe.out")" == "posted"$'\n'"$did" ]] ||
    fail "$server: pressing $label gave '$(tr '\n' '|' <"$case_dir/probe.out")', expected posted|$did"
  echo "PASS: $server: $label: $did"
  own_desktop_stop
}

run_case dunst "Restart the phase" "asked restartPhase"
run_case xfce4-notifyd "Resume" "asked resume"
run_case xfce4-notifyd "Restart the phase" "asked restartPhase"
run_case xfce4-notifyd "Stop" "asked stop"
