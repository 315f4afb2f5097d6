#!/usr/bin/env bash
# The real program used from the keyboard alone, on the test X server with a private config folder
# and the private session bus: Return starts a session, Space pauses and resumes it, Ctrl+, opens
# the settings and Escape and Alt+Left come back, Tab and Shift+Tab show a focus ring on the
# controls they reach, and Ctrl+Q ends the program with status 0.
#
# Pages and the focus are found by the names, roles and states a screen reader reads (see
# ../screen.sh); the focus ring is seen in screenshots of the focused control itself.
set -euo pipefail
program="$1"
test_name=keyboard
# The program on the test desktop, finding controls, screenshots of them, and the pages.
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

start_program
# Nothing hovered: the pointer rests outside the window.
atspi rest

key() { xdotool key "$@"; }

key Return
active_panel
atspi wait 'push button:Pause session' 'label:Focus session active'
key space
atspi wait 'push button:Resume session' '!push button:Pause session' 'label:Paused'
key space
atspi wait 'push button:Pause session' '!push button:Resume session' 'label:Focus session active'
echo "PASS: Return starts a session, Space pauses and resumes it"

for back in Escape alt+Left; do
  key ctrl+comma
  settings_form
  settle
  key "$back"
  active_panel
done
echo "PASS: Ctrl+, opens the settings, Escape and Alt+Left come back"

# Back from the settings the page holds the focus: Tab goes to its first control, the history
# button, and Shift+Tab from there to the last window button. Each takes the focus, and is drawn
# with a ring it did not have before.
focus_moves_to() {
  local control="$1" keys="$2"
  atspi wait "!${control}[focused]"
  settle
  shoot "$control" "$work/before.png"
  key "$keys"
  atspi wait "${control}[focused]"
  settle
  shoot "$control" "$work/after.png"
  same "$work/before.png" "$work/after.png" && fail "$keys focused $control but drew no focus on it"
  return 0
}
focus_moves_to 'push button:History' Tab
focus_moves_to 'push button:Close' shift+Tab
echo "PASS: Tab and Shift+Tab show the focus on the history button and the window buttons"

key ctrl+q
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs 5 s after Ctrl+Q"
set +e
wait "$pid"
status=$?
set -e
pid=""
[[ $status -eq 0 ]] || fail "the program ended with status $status after Ctrl+Q: $(cat "$work/program.log")"
echo "PASS: Ctrl+Q ends the program with status 0"
