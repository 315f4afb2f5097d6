#!/usr/bin/env bash
# The real program's history over a history file with two weeks of made-up use in it
# (tools/seed_history.py): Ctrl+H opens the page, which reads today's focus and each day of its
# chart as a screen reader reads them; "Clear history" in the settings asks first, Cancel keeps
# everything, and confirming empties the file, after which the page says there is nothing yet.
set -euo pipefail
program="$1"
seed="$2"
test_name=history_page
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

history_file="$XDG_DATA_HOME/Kestrow/history.sqlite"
# Phases kept, as the command line exports them (the header line not counted).
phases_kept() { "$program" history | tail -n +2 | wc -l; }
key() { xdotool key "$@"; }

# Kestrow makes the file, with its tables, when it first opens the history, a moment after its
# window is up; the made-up use goes in while Kestrow is closed.
has_tables() {
  [[ -e "$history_file" ]] && /usr/bin/python3 -c '
import sqlite3, sys
tables = sqlite3.connect(sys.argv[1]).execute("SELECT name FROM sqlite_master WHERE name = ?", ("phases",))
sys.exit(0 if tables.fetchall() else 1)' "$history_file" 2>/dev/null
}
start_program
for _ in $(seq 1 50); do has_tables && break; sleep 0.1; done
has_tables || fail "Kestrow made no history file with its tables at $history_file"
stop_program
/usr/bin/python3 "$seed" "$history_file" >/dev/null || fail "seed_history.py could not fill $history_file"
seeded="$(phases_kept)"
((seeded > 0)) || fail "the seeded history exports no phases"

start_program
atspi rest
key ctrl+h
# Today: three focus phases of 25 minutes and one stopped after 10.
today="$(LC_ALL=C date +'%A %-d %B')"
atspi wait 'tool bar:History' 'label:1 h 25 min' 'label:3 focus phases completed' \
  'list:Focus minutes, last 14 days' "list item:$today: 85 minutes of focus" '!panel:New session'
echo "PASS: Ctrl+H opens the history, with today's focus and the chart's days read out"

key Escape
setup_panel
key ctrl+comma
settings_form
click 'push button:Clear history'
# The question takes the keyboard, Cancel first: Return answers no.
atspi wait 'panel:Clear history?' 'push button:Cancel[focused]'
key Return
atspi wait '!panel:Clear history?'
[[ "$(phases_kept)" == "$seeded" ]] || fail "Cancel still removed phases: $(phases_kept) of $seeded left"
click 'push button:Clear history'
atspi wait 'panel:Clear history?' 'push button:Cancel[focused]'
key Tab Return
atspi wait '!panel:Clear history?' 'notification:History cleared.'
[[ "$(phases_kept)" == 0 ]] || fail "after Clear history $(phases_kept) phases are still kept"
echo "PASS: Clear history asks first; Cancel keeps every phase, confirming removes them all"

key Escape
setup_panel
key ctrl+h
atspi wait 'tool bar:History' 'label:No focus time yet'
echo "PASS: the history page then says there is nothing yet"
