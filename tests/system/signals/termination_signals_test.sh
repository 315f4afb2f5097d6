#!/usr/bin/env bash
# SIGTERM and SIGINT close the real program as Ctrl+Q does: exit status 0, the history's
# write-ahead log folded into the file (so the file alone holds every phase), and the running
# session kept for the next start. One row per way of closing, Ctrl+Q first as the yardstick.
set -euo pipefail
program="$1"
test_name=termination_signals
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

history_file="$XDG_DATA_HOME/Kestrow/history.sqlite"
# The phases the history file holds by itself, read from a copy of it without its log.
phases_in_file_alone() {
  rm -rf "$work/alone" && mkdir "$work/alone" && cp "$history_file" "$work/alone/h.sqlite"
  /usr/bin/python3 -c '
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = db.execute("SELECT count(*) FROM sqlite_master WHERE name = ?", ("phases",)).fetchone()[0]
print(db.execute("SELECT count(*) FROM phases").fetchone()[0] if tables else 0)' "$work/alone/h.sqlite"
}
cli() { "$program" "$@" >"$work/out" 2>&1 || fail "kestrow $*: $(cat "$work/out")"; }

for way in ctrl+q TERM INT; do
  rm -rf "$XDG_DATA_HOME" "$XDG_STATE_HOME"
  start_program
  for _ in $(seq 1 50); do [[ -e "$history_file-wal" ]] && break; sleep 0.1; done
  [[ -e "$history_file-wal" ]] || fail "$way: the history was not opened in WAL mode"
  # One phase ended (stopped) and one session running when Kestrow is told to close.
  cli start 25
  cli stop
  cli start 25
  active_panel
  before="$(phases_in_file_alone)"
  [[ "$before" == 0 ]] || fail "$way: the phase was in the file before the close ($before), so nothing is shown"
  if [[ "$way" == ctrl+q ]]; then xdotool key ctrl+q; else kill -s "$way" "$pid"; fi
  status=0
  wait "$pid" || status=$?
  pid=""
  [[ "$status" == 0 ]] || fail "$way: Kestrow ended with $status, not 0"
  [[ ! -s "$history_file-wal" ]] || fail "$way: the log still holds $(stat -c %s "$history_file-wal") bytes"
  [[ "$(phases_in_file_alone)" == 1 ]] || fail "$way: the file alone holds $(phases_in_file_alone) phases, not 1"
  [[ -s "$XDG_STATE_HOME/Kestrow/session.json" ]] || fail "$way: the running session was not kept"
  echo "PASS: $way ends Kestrow with 0, the log folded into the file, the session kept"
done

# The session kept is taken up again, as after Ctrl+Q.
start_program_running() {
  "$program" >"$work/program.log" 2>&1 &
  pid=$!
  active_panel
}
start_program_running
echo "PASS: the next start takes the session up again"
