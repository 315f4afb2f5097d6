#!/usr/bin/env bash
# The real program driven as a user drives it, on the test X server with a private config folder and
# the private session bus with dunst:
#  1. open the settings from the home page, set focus to 30 and turn the sound off, save, quit;
#     the stored entry is exactly the compact JSON of the four settings;
#  2. start again: the settings page shows 30 and the sound off, pixel for pixel as it was left;
#  3. with an entry that cannot be read, the home page still starts a session (active panel) and
#     stops it (setup panel), and the settings page shows the error instead of the form; the entry
#     is left as it was.
#
# Controls and pages are found by the names and roles a screen reader reads (see ../screen.sh), not
# by where they stand; what is compared pixel for pixel is a screenshot of the control itself.
set -euo pipefail
program="$1"
test_name=settings-round-trip
# The program on the test desktop, finding controls, screenshots of them, and the pages.
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"
conf="$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
focus_value='label:Focus duration: *'
sound_switch='check box:Enable sound'
notifications_switch='check box:Enable notifications'

# Leftover notifications of earlier tests could cover the window, and take its clicks.
dunstctl close-all >/dev/null 2>&1 || true

# The settings page's state, as a screen reader reads it.
settings_show() {
  local focus="$1" sound="$2"
  settings_form
  atspi wait "label:Focus duration: $focus min" "${sound_switch}[$sound]" "${notifications_switch}[checked]"
}
error_instead_of_form() {
  atspi wait 'tool bar:Settings' 'label:Unable to read settings*' '!panel:Session setup' "!$sound_switch"
}
stored_entry() {
  # QSettings writes the text quoted, with its quotes escaped.
  [[ -f "$conf" ]] || return 0
  sed -n 's/^app_settings=//p' "$conf" | sed 's/^"\(.*\)"$/\1/; s/\\"/"/g'
}

# 1. Edit and save.
start_program
click 'push button:Settings'
settings_show 25 checked
settle
shoot "$focus_value" "$work/focus-25.png"
for _ in 1 2 3 4 5; do click 'push button:Increase Focus duration'; done
click "$sound_switch"
settings_show 30 unchecked
settle
shoot "$focus_value" "$work/focus-30.png"
shoot "$sound_switch" "$work/sound-off.png"
shoot "$notifications_switch" "$work/notifications-on.png"
same "$work/focus-25.png" "$work/focus-30.png" && fail "five presses of plus left the focus duration drawn as it was"
same "$work/sound-off.png" "$work/notifications-on.png" && fail "the sound switch is drawn on though it reads off"
click 'push button:Save changes'
expected='{"focusDurationMinutes":30,"breakDurationMinutes":5,"soundEnabled":false,"notificationsEnabled":true}'
for _ in $(seq 1 100); do
  [[ "$(stored_entry)" == "$expected" ]] && break
  sleep 0.1
done
[[ "$(stored_entry)" == "$expected" ]] || fail "stored entry is '$(stored_entry)', expected '$expected'"
[[ "$(grep -c '^app_settings=' "$conf")" == 1 ]] || fail "more than one app_settings entry: $(cat "$conf")"
stop_program
echo "PASS: saved focus 30 and sound off as $expected"

# 2. Start again: the page shows what was saved, and draws it as it was left.
start_program
click 'push button:Settings'
settings_show 30 unchecked
settle
shoot "$focus_value" "$work/focus-reopened.png"
shoot "$sound_switch" "$work/sound-reopened.png"
same "$work/focus-reopened.png" "$work/focus-30.png" || fail "the focus duration is not drawn as 30 after the restart"
same "$work/sound-reopened.png" "$work/sound-off.png" || fail "the sound switch is not drawn off after the restart"
stop_program
echo "PASS: after a restart the settings page shows focus 30 and the sound off"

# 3. An entry that cannot be read.
printf '[General]\napp_settings=not json\n' >"$conf"
cp "$conf" "$work/unreadable.conf"
start_program
click 'push button:Start focus session'
active_panel
click 'push button:Stop session'
setup_panel
click 'push button:Settings'
error_instead_of_form
settle
error_instead_of_form
stop_program
cmp -s "$conf" "$work/unreadable.conf" || fail "the unreadable entry was changed: $(cat "$conf")"
echo "PASS: with an unreadable entry sessions start and stop, and the settings page shows the error"
