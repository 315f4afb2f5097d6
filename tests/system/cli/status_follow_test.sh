#!/usr/bin/env bash
# `kestrow status --follow` against the real program as it quits (SIGTERM, which quits as Ctrl+Q
# does), is killed (kill -9) and is started again: plain and JSON followers end on a line saying
# that Kestrow is not running, with status 0 after the quit and 3 after the kill, and a follower
# with --wait prints that line while Kestrow is away and follows each Kestrow that comes back.
# Runs on a session bus of its own, so nothing else on a shared bus can take the name meanwhile.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"

# shellcheck source=tests/system/services/own_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../services/own_desktop.sh"
fail() {
  echo "FAIL: $*"
  exit 1
}

# Kestrow draws on Qt's offscreen platform: what is followed here is all on the bus, and no X
# server is shared with (or raced for by) the tests beside this one.
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

own_bus "$bus_config" || fail "the session bus did not start"

# Waits up to 30 s (the machine may be busy) for the last line of file $1 to match $2.
last_line_is() {
  for _ in $(seq 1 300); do
    [[ -s "$1" ]] && tail -n 1 "$1" | grep -Eq "$2" && return 0
    sleep 0.1
  done
  fail "the last line of $(basename "$1") is not /$2/: $(tail -n 3 "$1" 2>/dev/null)"
}
# Waits up to 30 s for process $1 (a child of this shell: not in a subshell) to end and puts its
# exit status in $ended.
await_end() {
  for _ in $(seq 1 300); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "process $1 ($2) did not end"
  ended=0
  wait "$1" || ended=$?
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
  fail "Kestrow did not come up on the bus: $(cat "$work/kestrow.err")"
}
# Starts `kestrow status ARGS...` writing to $work/$1; its pid goes into $follower.
follow() {
  local into="$work/$1"
  shift
  "$program" status "$@" >"$into" 2>&1 &
  follower=$!
  pids+=("$follower")
}
not_running='^not running$'
not_running_json='^\{"status":"notRunning","phase":null,"phaseIndex":null,"phaseCount":0,"remainingSeconds":0,"phaseTotalSeconds":0,"targetEndTime":null\}$'

status=0
"$program" status --wait >"$work/out" 2>&1 || status=$?
[[ "$status" == 2 ]] && grep -q -- "'--follow'" "$work/out" || fail "status --wait ended with $status: $(cat "$work/out")"
follow nobody --follow
await_end "$follower" "a follower with nobody to follow"
[[ "$ended" == 3 ]] || fail "following nobody did not end with 3"
[[ "$(cat "$work/nobody")" == "not running" ]] || fail "following nobody printed: $(cat "$work/nobody")"
echo "PASS: --wait needs --follow (2); following nobody says so and ends with 3"

follow waiting --follow --wait
waiting=$follower
last_line_is "$work/waiting" "$not_running"
open_kestrow
last_line_is "$work/waiting" '^ready$'
follow plain --follow
plain=$follower
follow json --follow --json
json=$follower
last_line_is "$work/plain" '^ready$'
last_line_is "$work/json" '^\{"status":"initial",'
kill -TERM "$kestrow"
await_end "$kestrow" Kestrow
[[ "$ended" == 0 ]] || fail "Kestrow did not quit with 0 on SIGTERM"
await_end "$plain" "the plain follower"
[[ "$ended" == 0 ]] || fail "the follower did not end with 0 after a clean quit"
await_end "$json" "the JSON follower"
[[ "$ended" == 0 ]] || fail "the JSON follower did not end with 0 after a clean quit"
[[ "$(cat "$work/plain")" == $'ready\nnot running' ]] || fail "the follower printed: $(cat "$work/plain")"
tail -n 1 "$work/json" | grep -Eq "$not_running_json" || fail "the JSON follower ended on: $(tail -n 1 "$work/json")"
last_line_is "$work/waiting" "$not_running"
echo "PASS: a clean quit ends followers with 'not running' and 0, in text and JSON"

open_kestrow
"$program" start 5 >/dev/null
last_line_is "$work/waiting" '^running focus 1/1 0[45]:[0-9]{2} left$'
follow killed --follow
killed=$follower
last_line_is "$work/killed" '^running focus 1/1 '
kill -KILL "$kestrow"
await_end "$kestrow" Kestrow
await_end "$killed" "the follower of a killed Kestrow"
[[ "$ended" == 3 ]] || fail "the follower did not end with 3 when Kestrow was killed"
last_line_is "$work/killed" "$not_running"
last_line_is "$work/waiting" "$not_running"
echo "PASS: a killed Kestrow ends followers with 'not running' and 3"

# The session outlives the kill, so the Kestrow that comes back runs it, and the waiting follower
# goes on with it.
open_kestrow
last_line_is "$work/waiting" '^running focus 1/1 0[45]:[0-9]{2} left$'
kill -0 "$waiting" 2>/dev/null || fail "the waiting follower ended"
seen="$(sed -E 's/^running .*/running/' "$work/waiting" | uniq | paste -sd ' ')"
[[ "$seen" =~ ^"not running ready not running "("ready ")?"running not running running"$ ]] ||
  fail "the waiting follower printed: $(cat "$work/waiting")"
echo "PASS: with --wait the follower waits while Kestrow is away and follows each one that comes"
