#!/usr/bin/env bash
# "Pause focus when I'm away" in the real program, its stored preference on at 1 minute, with a
# logind of the test's own on a system bus of the test's own (DBUS_SYSTEM_BUS_ADDRESS):
# - lock: on Qt's offscreen platform (no idle watch at all), a focus phase pauses as the screen
#   locks and as the machine goes to sleep; the unlock and the wake are the person back, which
#   shows as the next lock pausing the resumed phase again (while still away nothing more is told);
# - idle: on an X server of the test's own, through XSync, a focus phase pauses once a minute has
#   gone without input, and not before; xdotool's input is the person back, shown as above;
# - gnome: on Qt's "xcb" under a Wayland session, through GNOME's idle monitor (a fake of the
#   test's own on the session bus, which decides when the idle watch fires): Kestrow asks for a
#   watch of the minute, and as it fires pauses focus as of the moment the person left (so the
#   seconds the phase ran since then count nothing); the user-active watch is the person back, shown by
#   the notice of time away going to dunst and by the next fire pausing the resumed phase again.
# usage: away_test.sh PROGRAM BUS_CONFIG lock|idle|gnome
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"
mode="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# shellcheck source=tests/system/services/own_desktop.sh
source "$here/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  [[ -s "$work/kestrow.err" ]] && echo "program output:" && cat "$work/kestrow.err"
  [[ -s "$work/logind.out" ]] && echo "logind said:" && cat "$work/logind.out"
  [[ -s "$work/mutter.out" ]] && echo "the idle monitor said:" && cat "$work/mutter.out"
  exit 1
}
wait_for() {
  local tries="$1"
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
# expect_status <regex> [--json]: `kestrow status` says it within 30 s.
says() { "$program" status "${@:2}" >"$work/out" 2>&1 && grep -Eq "$1" "$work/out"; }
expect_status() { wait_for 300 says "$@" || fail "status ${*:2} said '$(cat "$work/out")', not /$1/"; }
# logind <word>: the fake logind sends it (lock, unlock, sleep, wake) and says it has.
sent() { [[ "$(grep -c '^done$' "$work/logind.out")" -ge "$1" ]]; }
logind() {
  local before
  before="$(grep -c '^done$' "$work/logind.out" || true)"
  echo "$1" >&7
  wait_for 300 sent $((before + 1)) || fail "logind did not send $1"
}
# paused_by <word>: with the phase running, logind sends the word and the phase pauses at once.
paused_by() {
  expect_status '^running focus 1/'
  logind "$1"
  expect_status '^paused focus 1/'
  expect_status '^\{"status":"paused","phase":"focus",' --json
}

if [[ "$mode" == idle ]]; then
  own_display 140
elif [[ "$mode" == gnome ]]; then
  own_display 140
  # Qt on "xcb" in a Wayland session is on Xwayland, whose idle counter misses the desktop's input.
  export XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=xcb
else
  export QT_QPA_PLATFORM=offscreen
  unset DISPLAY WAYLAND_DISPLAY
fi
own_bus "$bus_config" "$work/system" || fail "the system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
own_bus "$bus_config" || fail "the session bus did not start"
unset XDG_SESSION_ID

mkfifo "$work/logind.in"
/usr/bin/python3 "$here/fake_logind.py" "$DBUS_SYSTEM_BUS_ADDRESS" <"$work/logind.in" >"$work/logind.out" 2>&1 &
pids+=("$!")
exec 7>"$work/logind.in"
wait_for 300 grep -q '^ready$' "$work/logind.out" || fail "the fake logind did not start"

if [[ "$mode" == gnome ]]; then
  # Before Kestrow starts: it looks for the idle monitor's name once, as it starts.
  mkfifo "$work/mutter.in"
  /usr/bin/python3 "$here/fake_mutter_idle.py" <"$work/mutter.in" >"$work/mutter.out" 2>&1 &
  pids+=("$!")
  exec 8>"$work/mutter.in"
  wait_for 300 grep -q '^ready$' "$work/mutter.out" || fail "the fake idle monitor did not start"
  printf '[global]\n    monitor = 0\n    follow = none\n    idle_threshold = 0\n[urgency_normal]\n    timeout = 0\n' \
    >"$work/dunstrc"
  dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
  pids+=("$!")
  wait_for 300 dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
    org.freedesktop.Notifications.GetServerInformation || fail "dunst did not start"
  dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
  pids+=("$!")
  wait_for 300 grep -q NameAcquired "$work/notify.log" || fail "dbus-monitor did not start"
fi

mkdir -p "$XDG_CONFIG_HOME/Kestrow"
printf '[General]\nkestrow_preferences="{\\"away\\":{\\"pauseFocus\\":true,\\"minutes\\":1}}"\n' \
  >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
"$program" 2>>"$work/kestrow.err" &
pids+=("$!")
wait_for 300 "$program" status || fail "Kestrow did not come up on the bus"
"$program" start 50 || fail "kestrow start failed"

# mutter <command>: the fake idle monitor does it (idle MS, active) and says it has.
mutter_said() { grep -Eq "$1" "$work/mutter.out"; }
mutter_done() { [[ "$(grep -c '^done$' "$work/mutter.out")" -ge "$1" ]]; }
mutter() {
  local before
  before="$(grep -c '^done$' "$work/mutter.out" || true)"
  echo "$1" >&8
  wait_for 300 mutter_done $((before + 1)) || fail "the idle monitor did not do $1"
}
# paused_idle: the idle watch fires with a minute and a half gone without input, after the running
# focus phase has counted a few seconds; it pauses as of when the person left, which was before it
# last began counting, so those seconds count nothing.
paused_idle() {
  expect_status '^running focus 1/'
  sleep 3
  mutter 'idle 90000'
  expect_status '^paused focus 1/'
  expect_status '^\{"status":"paused","phase":"focus",.*"away":\{"reason":"idle","since":"[^"]+"' --json
  grep -Eq '"remainingSeconds":([0-9]+),"phaseTotalSeconds":\1,' "$work/out" ||
    fail "the seconds away were counted: $(cat "$work/out")"
}

if [[ "$mode" == gnome ]]; then
  wait_for 300 mutter_said '^AddIdleWatch 60000 [0-9]+$' || fail "Kestrow asked for no idle watch of a minute"
  # Armed, Kestrow asks once how long the person has been idle; nothing pauses at 0.
  wait_for 300 mutter_said '^GetIdletime 0$' || fail "Kestrow did not ask the idle time as it armed"
  expect_status '^running focus 1/'
  paused_idle
  wait_for 300 mutter_said '^AddUserActiveWatch [0-9]+$' || fail "no user-active watch while away"
  echo "PASS: GNOME's idle watch of a minute pauses focus as of when the person left"
  mutter active
  notice() { grep -q 'string "Focus paused while you were away, [0-9]* min"' "$work/notify.log"; }
  wait_for 300 notice || fail "no notice of time away after input: $(cat "$work/notify.log")"
  expect_status '^paused focus 1/'
  "$program" resume
  paused_idle
  [[ "$(grep -c '^AddUserActiveWatch ' "$work/mutter.out")" -eq 2 ]] || fail "not one user-active watch per absence"
  echo "PASS: the user-active watch is the person back"
elif [[ "$mode" == idle ]]; then
  xdotool mousemove 10 10
  input_at="$(date +%s)"
  until says '^paused focus 1/'; do
    (($(date +%s) - input_at < 120)) || fail "no pause in 2 minutes without input: '$(cat "$work/out")'"
    sleep 0.5
  done
  paused_at="$(date +%s)"
  ((paused_at - input_at >= 59)) || fail "paused $((paused_at - input_at)) s after the last input, before its minute"
  expect_status '^\{"status":"paused","phase":"focus",' --json
  echo "PASS: a minute without input pauses focus"
  xdotool mousemove 200 200
  "$program" resume
  paused_by lock
  echo "PASS: input is the person back"
else
  paused_by lock
  logind unlock
  "$program" resume
  paused_by lock
  echo "PASS: a lock pauses focus at once, and the unlock is the person back"
  logind unlock
  "$program" resume
  paused_by sleep
  logind wake
  "$program" resume
  paused_by lock
  echo "PASS: going to sleep pauses focus at once, and the wake is the person back"
fi
