#!/usr/bin/env bash
# The session survives being killed at any moment: the real program, with one-minute phases, is
# started and killed with SIGKILL again and again at random moments; each start must show the
# phase and the time the wall clock puts the session at, the session file must be whole or absent
# after each kill, and at the end the history must hold every phase that ended, once
# (kill_restart.py does the rounds and the checks).
set -euo pipefail
program="$1"
test_name=kill-restart
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"
trap 'pkill -KILL -f "^$program\$" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$XDG_CONFIG_HOME/Kestrow"
printf '[General]\napp_settings="{\\"focusDurationMinutes\\":1,\\"breakDurationMinutes\\":1,\\"soundEnabled\\":false,\\"notificationsEnabled\\":false}"\n' \
  >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/kill_restart.py" "$program" "$XDG_STATE_HOME" "$XDG_DATA_HOME" \
  "${KESTROW_KILL_ROUNDS:-200}" || fail "see above"
