#!/usr/bin/env bash
# The command line driving the real program on the test X server and session bus: refusals change
# nothing; a window that cannot open is said in one line; `start 1 --skip-breaks` opens Kestrow
# and runs a one-minute session to its end; `status` and `status --json` say what the window
# shows; `status --follow` prints each change once, the time left each second while running, and
# ends on "not running" with status 0 when Kestrow quits.
set -euo pipefail
program="$1"
test_name=command-line
# The program on the test desktop, finding controls, screenshots of them, and the pages.
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

follow_pid=""
# own_kestrows: the Kestrows this test opened, told from those of tests beside it (the same
# program, on desktops of their own) by the config folder in their environment.
own_kestrows() {
  local candidate
  for candidate in $(pgrep -f "^$program\$" || true); do
    tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qxF "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" &&
      echo "$candidate"
  done
  return 0
}
# Kestrow is opened by the command line here, so it is found by its command and folder to be ended.
clean_up() {
  stop_program
  if [[ -n "$follow_pid" ]]; then kill "$follow_pid" 2>/dev/null || true; fi
  local own
  own="$(own_kestrows)"
  # shellcheck disable=SC2086
  [[ -z "$own" ]] || kill $own 2>/dev/null || true
  rm -rf "$work"
}
trap clean_up EXIT

# expect_exit <status> <words...>: runs `kestrow <words>` and checks its exit status.
expect_exit() {
  local want="$1" got=0
  shift
  "$program" "$@" >"$work/out" 2>"$work/err" || got=$?
  [[ "$got" == "$want" ]] || fail "kestrow $* ended with $got, expected $want: $(cat "$work/out" "$work/err")"
}

expect_exit 3 status
expect_exit 3 pause
expect_exit 3 stop
for words in "start 0" "start 721" "start -5" "start 12.5" "start abc" "start 99999999999999999999" \
  "start 5 6" "start --fast" "pause now" "status --yaml" "frobnicate"; do
  # shellcheck disable=SC2086
  expect_exit 2 $words
  grep -q "^kestrow: " "$work/err" || fail "kestrow $words gave no reason: $(cat "$work/err")"
done
grep -q "1 to 720" <(for m in 0 721 -5; do "$program" start "$m" 2>&1 || true; done) ||
  fail "a bad MINUTES does not name the allowed range"
expect_exit 3 status
echo "PASS: refusals exit 2 (bad usage) and 3 (not running) and open nothing"

# A window that cannot open: a display nobody answers on and a platform Qt does not have end with
# status 1 and one line, and so does a start with no display named (at once, not after waiting for
# a window that never comes); none opens anything.
for words in "-display :999" "-platform nope"; do
  # shellcheck disable=SC2086
  expect_exit 1 $words
  [[ "$(wc -l <"$work/err")" == 1 ]] && grep -q "^kestrow: cannot open a window: " "$work/err" ||
    fail "kestrow $words said: $(cat "$work/err")"
done
got=0
env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "$program" start 5 >"$work/out" 2>"$work/err" ||
  got=$?
[[ "$got" == 1 && "$(cat "$work/err")" == "kestrow: cannot open a window: no display found"* ]] ||
  fail "start without a display ended with $got: $(cat "$work/out" "$work/err")"
[[ "$(wc -l <"$work/err")" == 1 ]] || fail "start without a display said more than one line: $(cat "$work/err")"
expect_exit 3 status
echo "PASS: a window that cannot open is said in one line with status 1, and nothing starts"

expect_exit 0 start 1 --skip-breaks
pid="$(own_kestrows)"
[[ "$pid" =~ ^[0-9]+$ ]] || fail "start opened no Kestrow, or more than one: '${pid//$'\n'/ }'"
active_panel
expect_exit 0 status
grep -Eq '^running focus 1/1 0[01]:[0-9][0-9] left$' "$work/out" || fail "status said: $(cat "$work/out")"
expect_exit 0 status --json
grep -q '"status":"running","phase":"focus","phaseIndex":0,"phaseCount":1,' "$work/out" ||
  fail "status --json said: $(cat "$work/out")"
grep -Eq '"phaseTotalSeconds":60,"targetEndTime":"[0-9-]{10}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2}"}$' "$work/out" ||
  fail "status --json said: $(cat "$work/out")"
echo "PASS: start opens Kestrow and runs the session; status says what the window shows"

"$program" status --follow >"$work/follow" 2>&1 &
follow_pid=$!
sleep 1
expect_exit 0 pause
atspi wait 'push button:Resume session'
expect_exit 0 status
grep -q '^paused focus 1/1 ' "$work/out" || fail "status after pause said: $(cat "$work/out")"
expect_exit 0 pause
expect_exit 0 toggle
atspi wait 'push button:Pause session'
expect_exit 2 start 721
expect_exit 0 status
grep -q '^running focus 1/1 ' "$work/out" || fail "a refused start changed the session: $(cat "$work/out")"
echo "PASS: pause, toggle and a refused start act on the session as the window shows"

# The minute runs out.
for _ in $(seq 1 90); do
  "$program" status >"$work/out" 2>&1 || true
  [[ "$(cat "$work/out")" == completed ]] && break
  sleep 1
done
[[ "$(cat "$work/out")" == completed ]] || fail "the session did not complete: $(cat "$work/out")"
echo "PASS: the one-minute session completes"

xdotool key ctrl+q
follow_status=0
for _ in $(seq 1 50); do kill -0 "$follow_pid" 2>/dev/null || break; sleep 0.1; done
wait "$follow_pid" || follow_status=$?
follow_pid=""
[[ "$follow_status" == 0 ]] || fail "status --follow ended with $follow_status when Kestrow quit"
[[ -z "$(uniq -d "$work/follow")" ]] || fail "status --follow printed a line twice in a row: $(uniq -d "$work/follow")"
grep -q '^paused focus 1/1 ' "$work/follow" || fail "status --follow missed the pause: $(cat "$work/follow")"
[[ "$(tail -n 2 "$work/follow" | paste -sd ' ')" == "completed not running" ]] ||
  fail "status --follow did not end on completed, then not running: $(tail -n 3 "$work/follow")"
# From the resume to the end, some 50 s, the time left is printed as it goes down, second by second.
counted="$(sed -n '/^paused /,$p' "$work/follow" | { grep '^running ' || true; } | sed -E 's/.* ([0-9]+):([0-9]+) left$/\1 \2/' |
  awk 'NR > 1 && $1 * 60 + $2 >= last { print "up" } { last = $1 * 60 + $2; n++ } END { print n }')"
[[ "$counted" =~ ^[0-9]+$ && "$counted" -ge 30 ]] ||
  fail "status --follow did not count the time left down while running: $(sed -n '/^paused /,$p' "$work/follow")"
echo "PASS: status --follow prints each change once and ends on 'not running' with 0 when Kestrow quits"
pid=""
