#!/usr/bin/env bash
# The session's icon in a panel: a StatusNotifierWatcher and host of the test's own
# (fake_status_notifier_host.py) on the test session bus sees the real program's item appear with
# a session and go at rest, its title, picture and menu follow the session, the menu's entries
# drive it, and the item comes back when the watcher goes and returns.
set -euo pipefail
program="$1"
test_name=status-icon
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"
host_script="$(dirname "${BASH_SOURCE[0]}")/fake_status_notifier_host.py"

host_pid=""
clean_up() {
  exec 3>&- || true
  if [[ -n "$host_pid" ]]; then kill "$host_pid" 2>/dev/null || true; fi
  stop_program
  rm -rf "$work"
}
trap clean_up EXIT

# The host's lines go to host.log; what it is told to do comes through the pipe on fd 3.
start_host() {
  rm -f "$work/host_in"
  mkfifo "$work/host_in"
  /usr/bin/python3 "$host_script" <"$work/host_in" >>"$work/host.log" 2>&1 &
  host_pid=$!
  exec 3>"$work/host_in"
  wait_line '^watcher ready$'
}
# The panel going away: killed, as Kestrow (which inherited fd 3) keeps the pipe open.
stop_host() {
  exec 3>&-
  kill "$host_pid" 2>/dev/null || true
  wait "$host_pid" 2>/dev/null || true
  host_pid=""
}
host() { echo "$*" >&3; }

# wait_line <pattern> [seconds]: until a line of the host's log after the mark matches.
mark=0
set_mark() { mark="$(wc -l <"$work/host.log")"; }
since_mark() { tail -n "+$((mark + 1))" "$work/host.log"; }
wait_line() {
  local tries=$((${2:-10} * 10))
  while ! since_mark | grep -Eq "$1"; do
    ((tries-- > 0)) || fail "the host never saw /$1/; it saw:$(printf '\n%s' "$(cat "$work/host.log")")"
    sleep 0.1
  done
}
status_is() {
  local said
  said="$("$program" status)" || fail "kestrow status failed"
  [[ "$said" =~ $1 ]] || fail "status said '$said', expected /$1/"
}

touch "$work/host.log"
start_host
start_program
sleep 1
since_mark | grep -q '^registered' && fail "an icon was offered with no session"
echo "PASS: no icon at rest"

set_mark
"$program" start 25
wait_line '^registered org\.kde\.StatusNotifierItem-[0-9]+-1$'
wait_line '^title [^ ]+ Focus, 25 min left$'
wait_line '^icon [^ ]+ 16,22,24,32,44,48,64$'
wait_line '^menu [^ ]+ Show Kestrow\|Pause session\|Skip phase\|Add 5 minutes\|-\|Stop session\|-\|Quit$'
grep -q '^bad-pixmap' "$work/host.log" && fail "a pixmap is not width x height x 4 bytes: $(grep bad-pixmap "$work/host.log")"
echo "PASS: a session shows the icon with its title, picture and menu"

set_mark
host click Pause session
wait_line '^title [^ ]+ Paused, focus, 2[45]:[0-9]{2} left$'
wait_line '^menu [^ ]+ Show Kestrow\|Resume session\|Skip phase\|Add 5 minutes\|-\|Stop session\|-\|Quit$'
wait_line '^icon '
status_is '^paused focus 1/'
atspi wait 'push button:Resume session'
set_mark
host click Resume session
wait_line '^title [^ ]+ Focus, 25 min left$'
status_is '^running focus 1/'
echo "PASS: the menu pauses and resumes the session, and the title and menu follow"

# A panel that restarts: the item registers again with the new watcher.
stop_host
set_mark
start_host
wait_line '^registered org\.kde\.StatusNotifierItem-[0-9]+-1$'
wait_line '^title [^ ]+ Focus, 25 min left$'
echo "PASS: the icon comes back when the watcher returns"

# Below ten minutes the title counts seconds: each shown change reaches the host once.
set_mark
"$program" start 1 --skip-breaks
wait_line '^title [^ ]+ Focus, 00:5[0-9] left$' 5
sleep 3
titles="$(since_mark | grep '^title ' | grep -v ' Focus, 01:00 left$' || true)"
[[ "$(sort <<<"$titles" | uniq -d)" == "" ]] || fail "a title was sent twice: $titles"
(($(wc -l <<<"$titles") >= 3)) || fail "the title did not follow the seconds: $titles"
echo "PASS: the title follows the countdown, once per change"

set_mark
host click Stop session
wait_line '^unregistered org\.kde\.StatusNotifierItem-[0-9]+-1$'
status_is '^ready$'
setup_panel
echo "PASS: Stop session ends the session and removes the icon"

set_mark
"$program" start 5
wait_line '^registered '
host click Quit
wait_line '^unregistered '
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Quit left Kestrow running"
code=0
wait "$pid" || code=$?
pid=""
[[ "$code" == 0 ]] || fail "Kestrow ended with $code after Quit"
echo "PASS: Quit ends Kestrow"
