#!/usr/bin/env bash
# Two Kestrows of one user on one state folder, each on a session bus of its own, as in two desktop
# sessions: the first to start keeps the stored session; the second says so on stderr and on its
# page, takes nothing up, runs a session `kestrow start` asks it for without ever writing the
# session file; once the first is killed with SIGKILL, the next Kestrow in its place keeps the
# session again (the kernel let go of the lock).
# The second runs on the test X server and shared session bus (for its accessibility bus); the
# first on a bus of the test's own.
set -euo pipefail
program="$1"
bus_config="$2"
test_name=two-kestrows
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

own_pids=()
clean_up() {
  local own
  stop_program
  for own in "${own_pids[@]}"; do kill "$own" 2>/dev/null || true; done
  for own in "${own_pids[@]}"; do wait "$own" 2>/dev/null || true; done
  rm -rf "$work"
}
trap clean_up EXIT

# The other desktop session's bus.
dbus-daemon --config-file="$bus_config" --nofork --nopidfile --print-address=1 >"$work/other-bus" 2>/dev/null &
own_pids+=("$!")
for _ in $(seq 1 100); do [[ -s "$work/other-bus" ]] && break; sleep 0.05; done
other_bus="$(head -n 1 "$work/other-bus")"
[[ -n "$other_bus" ]] || fail "the other session bus did not start"

# status_on <bus> <pattern>: waits up to 30 s for `kestrow status` on that bus to match.
status_on() {
  local said=""
  for _ in $(seq 1 300); do
    said="$(DBUS_SESSION_BUS_ADDRESS="$1" "$program" status 2>&1 || true)"
    [[ "$said" =~ $2 ]] && return 0
    sleep 0.1
  done
  fail "status on $1 said '$said', not /$2/"
}

# Quiet sessions: no bell, no notification.
mkdir -p "$XDG_CONFIG_HOME/Kestrow"
printf '[General]\napp_settings="{\\"focusDurationMinutes\\":25,\\"breakDurationMinutes\\":5,\\"soundEnabled\\":false,\\"notificationsEnabled\\":false}"\n' \
  >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
# A session an earlier run stored: its focus phase of 25 minutes began a minute ago.
session="$XDG_STATE_HOME/Kestrow/session.json"
mkdir -p "$XDG_STATE_HOME/Kestrow"
now=$(($(date +%s) * 1000000))
printf '{"version":1,"sessionId":"kept","status":"running","phases":[{"type":"focus","minutes":25},{"type":"breakTime","minutes":5}],"phaseIndex":0,"phaseStartedAt":%d,"endTime":%d,"soundEnabled":false,"notificationsEnabled":false}' \
  $((now - 60000000)) $((now + 1440000000)) >"$session"

DBUS_SESSION_BUS_ADDRESS="$other_bus" "$program" >"$work/first.log" 2>&1 &
first=$!
own_pids+=("$first")
status_on "$other_bus" '^running focus 1/2 2[34]:[0-9][0-9] left$'
stored="$(sha256sum <"$session")"
echo "PASS: the first Kestrow takes the stored session up"

start_program
grep -q "^kestrow: another Kestrow (process $first) keeps the session in $session; " "$work/program.log" ||
  fail "the second Kestrow did not say which one keeps the session"
atspi wait "notification:Another Kestrow (process $first) keeps your session*"
status_on "$KESTROW_TEST_DBUS_ADDRESS" '^ready$'
echo "PASS: the second Kestrow says which one keeps the session, on stderr and its page, and takes nothing up"

"$program" start 5 >"$work/start.out" 2>&1 || fail "kestrow start on the second: $(cat "$work/start.out")"
status_on "$KESTROW_TEST_DBUS_ADDRESS" '^running focus 1/1 0[45]:[0-9][0-9] left$'
"$program" pause >/dev/null 2>&1 || fail "kestrow pause on the second failed"
status_on "$KESTROW_TEST_DBUS_ADDRESS" '^paused focus 1/1 '
[[ "$(sha256sum <"$session")" == "$stored" ]] || fail "the second Kestrow wrote the session file"
status_on "$other_bus" '^running focus 1/2 2[34]:[0-9][0-9] left$'
echo "PASS: kestrow start runs a session in the second Kestrow, which never writes the session file"

kill -KILL "$first"
wait "$first" 2>/dev/null || true
DBUS_SESSION_BUS_ADDRESS="$other_bus" "$program" >"$work/third.log" 2>&1 &
third=$!
own_pids+=("$third")
status_on "$other_bus" '^running focus 1/2 2[34]:[0-9][0-9] left$'
! grep -q "another Kestrow" "$work/third.log" || fail "the lock outlived the killed Kestrow: $(cat "$work/third.log")"
DBUS_SESSION_BUS_ADDRESS="$other_bus" "$program" pause >/dev/null 2>&1 || fail "kestrow pause on the third failed"
for _ in $(seq 1 100); do grep -q '"status":"paused"' "$session" && break; sleep 0.05; done
grep -q '"sessionId":"kept","status":"paused"' "$session" || fail "the third Kestrow does not keep the session: $(cat "$session")"
[[ "$(stat -c %a "$session")" == 600 ]] || fail "the session file is $(stat -c %a "$session"), not 600"
echo "PASS: after a SIGKILL, the next Kestrow keeps the session"
