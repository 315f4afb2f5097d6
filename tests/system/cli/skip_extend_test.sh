#!/usr/bin/env bash
# `kestrow skip`, `kestrow extend [MINUTES]` and the bus's ActivateAction "skip" and "extend"
# against the real program: bad words exit 2 and send nothing, no Kestrow exits 3, a session that
# is complete or missing exits 1; a session kept to wait for the person at every phase's end is
# taken up waiting after its phase passed while Kestrow was closed, `status` says so, extend and
# resume and skip act on it as they say, and an extended phase is kept across a restart.
# Runs on a session bus of its own, with Kestrow on Qt's offscreen platform: everything looked at
# is on the bus and in the session file, and nothing is shared with the tests beside it.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"

# shellcheck source=tests/system/services/own_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  [[ -s "$work/kestrow.err" ]] && echo "program output:" && cat "$work/kestrow.err"
  exit 1
}
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
own_bus "$bus_config" || fail "the session bus did not start"
session="$XDG_STATE_HOME/Kestrow/session.json"

# expect_exit <status> <words...>: runs `kestrow <words>` and checks its exit status; what it
# printed is in $work/out and $work/err.
expect_exit() {
  local want="$1" got=0
  shift
  "$program" "$@" >"$work/out" 2>"$work/err" || got=$?
  [[ "$got" == "$want" ]] || fail "kestrow $* ended with $got, expected $want: $(cat "$work/out" "$work/err")"
}
# expect_status <regex>: `kestrow status` (and its --json with "--json") says it, within 10 s
# (a change sent a moment ago is on its way).
expect_status() {
  for _ in $(seq 1 100); do
    "$program" status "${@:2}" >"$work/out" 2>&1 || true
    grep -Eq "$1" "$work/out" && return 0
    sleep 0.1
  done
  fail "status ${*:2} said '$(cat "$work/out")', not /$1/"
}
# Opens Kestrow and waits until it answers on the bus; its pid goes into $kestrow.
open_kestrow() {
  "$program" 2>>"$work/kestrow.err" &
  kestrow=$!
  pids+=("$kestrow")
  for _ in $(seq 1 300); do
    "$program" status >/dev/null 2>&1 && return 0
    kill -0 "$kestrow" 2>/dev/null || fail "Kestrow ended at start: $(cat "$work/kestrow.err")"
    sleep 0.1
  done
  fail "Kestrow did not come up on the bus"
}
# Quits Kestrow as a logout does (SIGTERM) and waits for it to end.
quit_kestrow() {
  kill -TERM "$kestrow"
  for _ in $(seq 1 100); do kill -0 "$kestrow" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$kestrow" 2>/dev/null && fail "Kestrow did not quit"
  wait "$kestrow" 2>/dev/null || true
}
# activate <action> [minutes]: ActivateAction as another program sends it, through GLib's own
# D-Bus library; prints the error's name, or "done".
activate() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from gi.repository import Gio, GLib
action = sys.argv[1]
parameter = [GLib.Variant("a{sv}", {"minutes": GLib.Variant("i", int(sys.argv[2]))})] if len(sys.argv) > 2 else []
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
try:
    bus.call_sync("io.github.kestrow.Kestrow", "/io/github/kestrow/Kestrow", "org.freedesktop.Application",
                  "ActivateAction", GLib.Variant("(sava{sv})", (action, parameter, {})), None,
                  Gio.DBusCallFlags.NONE, 10000, None)
    print("done")
except GLib.Error as error:
    print(Gio.DBusError.get_remote_error(error))
PY
}

for words in "extend 0" "extend 121" "extend -5" "extend 2.5" "extend five" "extend 5 5" "extend 99999999999999999999" \
  "skip now" "extend --minutes"; do
  # shellcheck disable=SC2086
  expect_exit 2 $words
  grep -q "^kestrow: " "$work/err" || fail "kestrow $words gave no reason: $(cat "$work/err")"
done
grep -q "1 to 120" <("$program" extend 0 2>&1 || true) || fail "a bad MINUTES does not name the allowed range"
expect_exit 3 skip
expect_exit 3 extend
expect_exit 3 extend 10
echo "PASS: bad words exit 2 and name what is allowed; without Kestrow, skip and extend exit 3"

# A session of focus 1, break 1, focus 1 minutes that waits for the person at every phase's end,
# its first phase over 10 s ago while Kestrow was closed.
mkdir -p "$(dirname "$session")"
chmod 700 "$XDG_STATE_HOME" "$(dirname "$session")"
now="$(date +%s)"
cat >"$session" <<EOF
{"version":1,"sessionId":"steer-1","status":"running","phases":[{"type":"focus","minutes":1},{"type":"breakTime","minutes":1},{"type":"focus","minutes":1}],"phaseIndex":0,"phaseStartedAt":$(((now - 70) * 1000000)),"endTime":$(((now - 10) * 1000000)),"soundEnabled":false,"notificationsEnabled":false,"startPhasesMyself":true}
EOF
chmod 600 "$session"
open_kestrow
expect_status '^waiting break 2/3 01:00$'
expect_status '^\{"status":"paused","phase":"breakTime","phaseIndex":1,.*"targetEndTime":null,"waiting":true\}$' --json
echo "PASS: a session that waits at every phase's end, its phase over while closed, is taken up waiting"

expect_exit 0 extend 2
expect_status '^waiting break 2/3 03:00$'
activate extend 1 >"$work/reply"
[[ "$(cat "$work/reply")" == done ]] || fail "ActivateAction extend 1 said $(cat "$work/reply")"
expect_status '^waiting break 2/3 04:00$'
expect_exit 0 resume
expect_status '^running break 2/3 0[34]:[0-9][0-9] left$'
expect_status '^\{"status":"running",.*"targetEndTime":"[^"]+"\}$' --json
expect_exit 0 extend
expect_status '^running break 2/3 0[89]:[0-9][0-9] left$'
echo "PASS: extend adds to a waiting phase and (5 minutes without MINUTES) to a running one; resume starts it"

# Kept across a restart: the extended phase ends where it did.
for _ in $(seq 1 50); do grep -q '"secondsAdded":' "$session" && break; sleep 0.1; done
grep -q '"status":"running".*"secondsAdded":480' "$session" || fail "the session file did not keep the extension: $(cat "$session")"
quit_kestrow
open_kestrow
expect_status '^running break 2/3 0[89]:[0-9][0-9] left$'
echo "PASS: an extended phase is kept across a restart"

for reply in "$(activate extend 0)" "$(activate extend 121)" "$(activate skip 5)"; do
  [[ "$reply" == org.freedesktop.DBus.Error.InvalidArgs ]] || fail "a bad ActivateAction was answered with $reply"
done
expect_status '^running break 2/3 0[89]:[0-9][0-9] left$'
expect_exit 0 skip
expect_status '^running focus 3/3 0[01]:[0-9][0-9] left$'
[[ "$(activate skip)" == done ]] || fail "ActivateAction skip was refused"
expect_status '^completed$'
expect_exit 1 skip
grep -q "complete" "$work/err" || fail "a skip of a complete session said: $(cat "$work/err")"
expect_exit 1 extend 3
[[ "$(activate extend 3)" == io.github.kestrow.Kestrow.Error.NotPossible ]] || fail "extend once complete was not refused"
expect_exit 0 stop
expect_exit 1 skip
expect_exit 1 extend
echo "PASS: skip moves to the next phase and completes the last; refused when complete or without a session"

# The history keeps what the person did: the extended break, then skipped, and the skipped focus.
kept=""
for _ in $(seq 1 50); do
  kept="$("$program" history --json 2>/dev/null)" || true
  [[ "$kept" == *'"phase":"focus"'*'"outcome":"skipped"'* ]] && break
  sleep 0.1
done
grep -q '"phase":"breakTime",[^}]*"outcome":"skipped",[^}]*"secondsAdded":480' <<<"$kept" ||
  fail "the history did not keep the extended, skipped break: $kept"
grep -Eq '"phase":"focus",[^}]*"outcome":"skipped"' <<<"$kept" || fail "the history did not keep the skipped focus: $kept"
echo "PASS: the history keeps the skipped phases and what the break was extended by"

# The preferences shape what the program starts: long breaks every second focus phase, and a bad
# volume said on stderr at its default while the rest is kept.
quit_kestrow
mkdir -p "$XDG_CONFIG_HOME/Kestrow"
printf '[General]\nkestrow_preferences="{\\"longBreaks\\":{\\"enabled\\":true,\\"every\\":2,\\"minutes\\":15},\\"bell\\":{\\"volumePercent\\":400}}"\n' \
  >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
open_kestrow
expect_exit 0 start 70
expect_status '^running focus 1/4 '
for _ in 1 2 3; do expect_exit 0 skip; done
expect_status '^running long break 4/4 1[45]:[0-9][0-9] left$'
expect_status '"phase":"breakTime","longBreak":true' --json
grep -q 'volumePercent' "$work/kestrow.err" || fail "the bad volume was not said: $(cat "$work/kestrow.err")"
echo "PASS: the preferences' long breaks shape a started session; a bad value is said and the rest kept"
