#!/usr/bin/env bash
# The X11 idle watch on a real X server (Xvfb, which has XSync's IDLETIME counter) of the test's
# own, so no other test's input counts: with a 2 s threshold the probe says "away" once 2 s pass
# without input, with at least 2000 ms of it, and says nothing more until xdotool moves the pointer,
# when it says "back"; then the same again, as the watch sets itself up anew after each; and a
# watch set while the person is away already says so at once. While the
# person is away the probe is not woken at all (its context switches stay as they were).
# usage: xsync_idle_test.sh PROBE
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
probe="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/system/services/own_desktop.sh
source "$here/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  echo "--- probe said:"; cat "$work/probe.out" || true
  echo "--- probe stderr:"; tail -n 20 "$work/probe.log" || true
  exit 1
}
wait_for() {
  for _ in $(seq 1 400); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
lines() { wc -l <"$work/probe.out"; }
has_lines() { [[ "$(lines)" -ge "$1" ]]; }
asleep() { [[ "$(awk '/^State:/ {print $2}' "/proc/$probe_pid/status")" == S ]]; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "/proc/$probe_pid/status"; }

own_display 110
"$probe" 2000 >"$work/probe.out" 2>"$work/probe.log" &
probe_pid=$!
pids+=("$probe_pid")
wait_for has_lines 1 || fail "the probe did not start"
[[ "$(sed -n 1p "$work/probe.out")" == watching ]] || fail "the watch is not available on Xvfb"

x=10
for round in 1 2; do
  expected_away=$((2 * round))
  wait_for has_lines "$expected_away" || fail "round $round: no away after 20 s without input"
  away="$(sed -n "${expected_away}p" "$work/probe.out")"
  [[ "$away" =~ ^away\ ([0-9]+)$ ]] || fail "round $round: said '$away' where away was due"
  ((BASH_REMATCH[1] >= 2000)) || fail "round $round: away after only ${BASH_REMATCH[1]} ms without input"

  # Away, nothing to tell: once the probe has handled the away and gone back to waiting on its
  # event loop, nothing wakes it for a second (nor would for longer: no alarm is due until input).
  wait_for asleep || fail "round $round: the probe never went back to sleep"
  before="$(switches)"
  sleep 1
  after="$(switches)"
  [[ "$after" == "$before" ]] || fail "round $round: the probe woke $((after - before)) times while away"
  [[ "$(lines)" -eq "$expected_away" ]] || fail "round $round: said more than away before any input"

  x=$((x + 50))
  xdotool mousemove "$x" 100
  wait_for has_lines $((expected_away + 1)) || fail "round $round: no back after the pointer moved"
  [[ "$(sed -n "$((expected_away + 1))p" "$work/probe.out")" == back ]] || fail "round $round: no back after input"
done

# A watch set while the person has been away longer than its threshold already says so at once,
# with all the time since the last input: the third away of the first probe shows 2 s have passed.
wait_for has_lines 6 || fail "no third away"
"$probe" 1500 >"$work/late.out" 2>"$work/late.log" &
pids+=("$!")
wait_for grep -q '^away' "$work/late.out" || fail "a watch set while away never said away: $(cat "$work/late.out")"
late="$(grep '^away' "$work/late.out")"
((${late#away } >= 2000)) || fail "a watch set while away said '$late', not the time since the last input"
echo "PASS"
