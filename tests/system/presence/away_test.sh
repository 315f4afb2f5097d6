#!/usr/bin/env bash
# "Pause focus when I'm away" in the real program, its stored preference on at 1 minute, with a
# logind of the test's own on a system bus of the test's own (DBUS_SYSTEM_BUS_ADDRESS):
# - lock: on Qt's offscreen platform (no idle watch at all), a focus phase pauses as the screen
#   locks and as the machine goes to sleep; the unlock and the wake are the person back, which
#   shows as the next lock pausing the resumed phase again (while still away nothing more is told);
# - idle: on an X server of the test's own, through XSync, a focus phase pauses once a minute has
#   gone without input, and not before; xdotool's input is the person back, shown as above.
# usage: away_test.sh PROGRAM BUS_CONFIG lock|idle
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

mkdir -p "$XDG_CONFIG_HOME/Kestrow"
printf '[General]\nkestrow_preferences="{\\"away\\":{\\"pauseFocus\\":true,\\"minutes\\":1}}"\n' \
  >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
"$program" 2>>"$work/kestrow.err" &
pids+=("$!")
wait_for 300 "$program" status || fail "Kestrow did not come up on the bus"
"$program" start 50 || fail "kestrow start failed"

if [[ "$mode" == idle ]]; then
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
