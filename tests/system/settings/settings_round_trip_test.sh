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
# The window opens 980 x 660 and every position below is relative to its top-left corner, taken from
# the layout at that size: home content 700 wide and centred, its "more" button at the end of the
# top row; settings card 588 wide and centred below the 64-pixel title bar, one row per control.
# Pages are told apart by colours the program fixes: the card 0xFF2D2E32, the ring's unfilled
# segments 0xFF33353A, the start button 0xFF53B5EA.
set -euo pipefail
program="$1"
: "${KESTROW_TEST_DISPLAY:?the test command starts an X server and names it in KESTROW_TEST_DISPLAY}"
: "${KESTROW_TEST_DBUS_ADDRESS:?the test command starts a session bus with dunst in KESTROW_TEST_DBUS_ADDRESS}"
export DISPLAY="$KESTROW_TEST_DISPLAY"
export DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

work="$(mktemp -d)"
export XDG_CONFIG_HOME="$work/config"
conf="$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
pid=""
stop_program() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}
trap 'stop_program; rm -rf "$work"' EXIT

fail() {
  local kept="${TMPDIR:-/tmp}/kestrow-settings-round-trip-failure.png"
  [[ -f "$work/shot.png" ]] && cp "$work/shot.png" "$kept" && echo "last screenshot: $kept"
  echo "FAIL: $*"
  exit 1
}

# Where things are, relative to the window.
more_button=(796 68)
back_button=(28 60)
focus_plus=(731 258)
sound_switch=(718 382)
save_button=(691 600)
start_button=(490 474)
stop_button=(576 550)
focus_value_region="76x24+636+246"
# Screenshots and what they show; the settings switches' regions.
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"
body_region="980x500+0+150"

# Leftover notifications of earlier tests would cover the top right of the window.
dunstctl close-all >/dev/null 2>&1 || true

window_x=0
window_y=0
start_program() {
  "$program" >"$work/program.log" 2>&1 &
  pid=$!
  local id="" geometry
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || fail "the program exited: $(cat "$work/program.log")"
    for candidate in $(xdotool search --onlyvisible --name '^Kestrow$' 2>/dev/null); do
      geometry="$(xdotool getwindowgeometry --shell "$candidate")"
      if grep -q '^WIDTH=980$' <<<"$geometry" && grep -q '^HEIGHT=660$' <<<"$geometry"; then
        id="$candidate"
        window_x="$(sed -n 's/^X=//p' <<<"$geometry")"
        window_y="$(sed -n 's/^Y=//p' <<<"$geometry")"
      fi
    done
    [[ -n "$id" ]] && return 0
    sleep 0.1
  done
  fail "no 980 x 660 window titled Kestrow within 10 s"
}

# Clicks at a place in the window, then moves the pointer off the window so nothing stays hovered.
click() {
  xdotool mousemove $((window_x + $1)) $((window_y + $2)) click 1
  xdotool mousemove 2 2
}

sound_turned_off() {
  crop "$sound_switch_region" "$work/sound.png"
  crop "$notifications_switch_region" "$work/notifications.png"
  ! same "$work/sound.png" "$work/notifications.png"
}
error_instead_of_form() {
  # No card at all, and text in the body.
  (($(count '#2D2E32') < 1000)) &&
    (($(convert "$work/shot.png" -crop "$body_region" +repage -fill black -opaque '#1E1F23' -fill white +opaque black \
      -format '%[fx:round(mean*w*h)]' info:) > 200))
}
# The page arrives with a 300 ms fade; what is compared pixel for pixel is taken after it.
let_page_settle() { sleep 0.4; shot; }
stored_entry() {
  # QSettings writes the text quoted, with its quotes escaped.
  [[ -f "$conf" ]] || return 0
  sed -n 's/^app_settings=//p' "$conf" | sed 's/^"\(.*\)"$/\1/; s/\\"/"/g'
}

# 1. Edit and save.
start_program
until_shown "the setup panel at start-up" setup_panel
click "${more_button[@]}"
until_shown "the settings form with the defaults" settings_form
let_page_settle
crop "$focus_value_region" "$work/focus-25.png"
for _ in 1 2 3 4 5; do click "${focus_plus[@]}"; done
click "${sound_switch[@]}"
until_shown "the sound switched off" sound_turned_off
let_page_settle
crop "$focus_value_region" "$work/focus-30.png"
crop "$sound_switch_region" "$work/sound-off.png"
same "$work/focus-25.png" "$work/focus-30.png" && fail "five presses of plus left the focus duration as it was"
click "${save_button[@]}"
expected='{"focusDurationMinutes":30,"breakDurationMinutes":5,"soundEnabled":false,"notificationsEnabled":true}'
for _ in $(seq 1 100); do
  [[ "$(stored_entry)" == "$expected" ]] && break
  sleep 0.1
done
[[ "$(stored_entry)" == "$expected" ]] || fail "stored entry is '$(stored_entry)', expected '$expected'"
[[ "$(grep -c '^app_settings=' "$conf")" == 1 ]] || fail "more than one app_settings entry: $(cat "$conf")"
stop_program
echo "PASS: saved focus 30 and sound off as $expected"

# 2. Start again: the page shows what was saved.
start_program
until_shown "the setup panel after the restart" setup_panel
click "${more_button[@]}"
until_shown "the settings page with the sound off" sound_turned_off
let_page_settle
crop "$focus_value_region" "$work/focus-reopened.png"
crop "$sound_switch_region" "$work/sound-reopened.png"
same "$work/focus-reopened.png" "$work/focus-30.png" || fail "the focus duration does not show 30 after the restart"
same "$work/sound-reopened.png" "$work/sound-off.png" || fail "the sound switch does not show off after the restart"
stop_program
echo "PASS: after a restart the settings page shows focus 30 and the sound off"

# 3. An entry that cannot be read.
printf '[General]\napp_settings=not json\n' >"$conf"
cp "$conf" "$work/unreadable.conf"
start_program
until_shown "the setup panel with an unreadable entry" setup_panel
click "${start_button[@]}"
until_shown "the active panel after start" active_panel
click "${stop_button[@]}"
until_shown "the setup panel after stop" setup_panel
click "${more_button[@]}"
until_shown "the error instead of the settings form" error_instead_of_form
let_page_settle
error_instead_of_form || fail "the settings page did not settle on the error"
stop_program
cmp -s "$conf" "$work/unreadable.conf" || fail "the unreadable entry was changed: $(cat "$conf")"
echo "PASS: with an unreadable entry sessions start and stop, and the settings page shows the error"
