#!/usr/bin/env bash
# Phases that end while the real program's history cannot take them are not lost. One row per
# fault: the history locked by another program (BEGIN EXCLUSIVE from python3's sqlite3), read-only
# from the start (as root a read-only bind mount over its folder, since root writes through chmod;
# otherwise chmod 0400 and 0500), and on a full disk (a 1 MB tmpfs, root only; skipped with the
# reason otherwise). In each: three phases end (started and stopped), they wait in
# pending-phases.json beside the session and the history page says how many and why; a kill -9
# and a new start, the fault still there, keep them; once the fault is lifted they are written
# without a new start, in the order they ended and once, and the page's notice goes. Then the
# waiting file of before is put back, as a kill between the write and the file's removal would
# leave it, and a new start writes none of them twice.
set -euo pipefail
program="$1"
test_name=waiting_phases
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

history_file="$XDG_DATA_HOME/Kestrow/history.sqlite"
pending_file="$XDG_STATE_HOME/Kestrow/pending-phases.json"
holder=""
mounted=""
lift() {
  if [[ -n "$holder" ]]; then kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; fi
  holder=""
  # Made writable again as a remount does it, under the running program.
  if [[ -n "$mounted" ]]; then mount -o remount,bind,rw "$mounted"; fi
  if [[ -e "$XDG_DATA_HOME/Kestrow" ]]; then chmod 700 "$XDG_DATA_HOME/Kestrow"; fi
  if [[ -e "$history_file" ]]; then chmod 600 "$history_file"; fi
}
clean_up() {
  stop_program
  lift
  if [[ -n "$mounted" ]]; then umount "$mounted"; fi
  # The full disk's file system, which stays mounted until the row ends.
  if mountpoint -q "$XDG_DATA_HOME" 2>/dev/null; then umount -l "$XDG_DATA_HOME"; fi
  rm -rf "$work"
}
trap clean_up EXIT

# The rows of the history file in the order written: "session start" per line.
rows() {
  /usr/bin/python3 - "$history_file" <<'PYTHON'
import sqlite3, sys
try:
    rows = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True).execute(
        "SELECT session_id, start_utc_us FROM phases ORDER BY id").fetchall()
except sqlite3.OperationalError:
    # On a read-only mount with no index file beside it, SQLite reads the file only as immutable.
    rows = sqlite3.connect(f"file:{sys.argv[1]}?immutable=1", uri=True).execute(
        "SELECT session_id, start_utc_us FROM phases ORDER BY id").fetchall()
for session, start in rows:
    print(session, start)
PYTHON
}
waiting_in_file() {
  [[ -e "$pending_file" ]] || { echo 0; return; }
  /usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["phases"]))' "$pending_file"
}
has_tables() {
  [[ -e "$history_file" ]] && /usr/bin/python3 -c '
import sqlite3, sys
found = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True).execute(
    "SELECT count(*) FROM sqlite_master WHERE name = ?", ("phases",)).fetchone()[0]
sys.exit(0 if found else 1)' "$history_file" 2>/dev/null
}
cli() { "$program" "$@" >"$work/out" 2>&1 || fail "kestrow $*: $(cat "$work/out")"; }
kill_program() {
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}
# The history page's text that counts the waiting phases, then back home.
waiting_text() {
  xdotool key ctrl+h
  atspi wait 'tool bar:History' "label:$1 phases are waiting to be saved*"
  /usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" read "label:$1 phases are waiting to be saved*"
  xdotool key Escape
  setup_panel
}

make_fault() {
  case "$1" in
    locked)
      /usr/bin/python3 -c '
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "w").write("locked")
time.sleep(3600)' "$history_file" "$work/locked" &
      holder=$!
      for _ in $(seq 1 50); do [[ -e "$work/locked" ]] && break; sleep 0.1; done
      [[ -e "$work/locked" ]] || fail "the lock holder did not take the lock"
      rm -f "$work/locked"
      ;;
    read-only)
      if [[ $EUID == 0 ]]; then
        mount --bind "$XDG_DATA_HOME/Kestrow" "$XDG_DATA_HOME/Kestrow"
        mounted="$XDG_DATA_HOME/Kestrow"
        mount -o remount,bind,ro "$mounted"
      else
        chmod 400 "$history_file"
        chmod 500 "$XDG_DATA_HOME/Kestrow"
      fi
      ;;
    full)
      dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=4k 2>/dev/null || true
      dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=1 oflag=append conv=notrunc 2>/dev/null || true
      ;;
  esac
}
lift_fault() {
  if [[ "$1" == full ]]; then rm -f "$XDG_DATA_HOME/filler"; else lift; fi
}

declare -A why=(
  [locked]="The history is in use by another program"
  [read-only]="The history file can't be written"
  [full]="The disk that holds the history is full"
)
for fault in locked read-only full; do
  rm -rf "$XDG_DATA_HOME" "$XDG_STATE_HOME"
  mkdir -p "$XDG_DATA_HOME"
  if [[ "$fault" == full ]]; then
    if [[ $EUID != 0 ]]; then
      echo "SKIP: the full disk: a small file system of its own needs root to mount it"
      continue
    fi
    mount -t tmpfs -o size=1m,mode=0700 tmpfs "$XDG_DATA_HOME"
  fi
  start_program
  for _ in $(seq 1 50); do has_tables && break; sleep 0.1; done
  has_tables || fail "$fault: Kestrow made no history"
  # Read-only from the start: Kestrow opens a history that is already so.
  if [[ "$fault" == read-only ]]; then stop_program; make_fault "$fault"; start_program; else make_fault "$fault"; fi

  for _ in 1 2 3; do
    cli start 25
    cli stop
  done
  # The phase a stop ends is kept on the program's next turn, a moment after the command returns.
  for _ in $(seq 1 50); do [[ "$(waiting_in_file)" == 3 ]] && break; sleep 0.1; done
  [[ "$(waiting_in_file)" == 3 ]] || fail "$fault: $(waiting_in_file) phases wait in $pending_file, not 3"
  [[ -z "$(rows)" ]] || fail "$fault: the history took phases: $(rows)"
  said="$(waiting_text 3)"
  [[ "$said" == *"${why[$fault]}"* ]] || fail "$fault: the page says: $said"
  echo "PASS: $fault: three phases wait beside the session, and the page says so and why"

  cp "$pending_file" "$work/pending-before"
  kill_program
  start_program
  waiting_text 3 >/dev/null
  echo "PASS: $fault: after kill -9 and a new start the three still wait"

  lift_fault "$fault"
  lifted="$EPOCHREALTIME"
  for _ in $(seq 1 300); do [[ "$(rows | wc -l)" == 3 ]] && break; sleep 0.1; done
  written="$(rows)"
  took="$(awk -v a="$lifted" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')"
  [[ "$(wc -l <<<"$written")" == 3 ]] || fail "$fault: the history holds, 30 s after the fault went: $written"
  [[ "$(cut -d' ' -f2 <<<"$written")" == "$(cut -d' ' -f2 <<<"$written" | sort -n)" ]] ||
    fail "$fault: not written in the order they ended: $written"
  [[ -z "$(cut -d' ' -f1 <<<"$written" | uniq -d)" ]] || fail "$fault: a phase written twice: $written"
  [[ ! -e "$pending_file" ]] || fail "$fault: $pending_file is left with $(waiting_in_file) phases"
  xdotool key ctrl+h
  atspi wait 'tool bar:History' '!label:3 phases are waiting to be saved*'
  xdotool key Escape
  setup_panel
  echo "PASS: $fault: once the fault went they were written without a new start, in order, once (${took} s after)"

  kill_program
  cp "$work/pending-before" "$pending_file"
  start_program
  for _ in $(seq 1 50); do [[ -e "$pending_file" ]] || break; sleep 0.1; done
  [[ ! -e "$pending_file" ]] || fail "$fault: the phases put back still wait"
  [[ "$(rows)" == "$written" ]] || fail "$fault: the history after the phases came again: $(rows)"
  echo "PASS: $fault: the same phases again after a kill -9 and a new start are kept once"
  stop_program
  if [[ -n "$mounted" ]]; then umount "$mounted"; fi
  mounted=""
  if [[ "$fault" == full ]]; then umount "$XDG_DATA_HOME"; fi
done
