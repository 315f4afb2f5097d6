#!/usr/bin/env bash
# The real program used from the keyboard alone, on the test X server with a private config folder
# and the private session bus: Return starts a session, Space pauses and resumes it, Ctrl+, opens
# the settings and Escape and Alt+Left come back, Tab and Shift+Tab show a focus ring on the
# controls they reach, and Ctrl+Q ends the program with status 0.
#
# Positions are relative to the window's top-left corner at its 980 x 660 opening size, as in the
# settings round trip: the session's controls in one row near y 550, the settings switches at the
# right of their rows, the window buttons in the top-left corner, the settings button near 796,68. Pages are told apart by colours
# the program fixes: the ring's unfilled segments 0xFF33353A, the start button 0xFF53B5EA.
set -euo pipefail
program="$1"
: "${KESTROW_TEST_DISPLAY:?the test command starts an X server and names it in KESTROW_TEST_DISPLAY}"
: "${KESTROW_TEST_DBUS_ADDRESS:?the test command starts a session bus with dunst in KESTROW_TEST_DBUS_ADDRESS}"
export DISPLAY="$KESTROW_TEST_DISPLAY"
export DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

work="$(mktemp -d)"
export XDG_CONFIG_HOME="$work/config"
pid=""
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  local kept="${TMPDIR:-/tmp}/kestrow-keyboard-failure.png"
  [[ -f "$work/shot.png" ]] && cp "$work/shot.png" "$kept" && echo "last screenshot: $kept"
  echo "FAIL: $*"
  exit 1
}

controls_region="330x44+326+528"
window_buttons_region="100x36+0+0"
settings_button_region="48x48+772+44"
# Screenshots and what they show; the settings switches' regions.
source "$(dirname "${BASH_SOURCE[0]}")/../screen.sh"

"$program" >"$work/program.log" 2>&1 &
pid=$!
window_x=""
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || fail "the program exited: $(cat "$work/program.log")"
  for candidate in $(xdotool search --onlyvisible --name '^Kestrow$' 2>/dev/null); do
    geometry="$(xdotool getwindowgeometry --shell "$candidate")"
    if grep -q '^WIDTH=980$' <<<"$geometry" && grep -q '^HEIGHT=660$' <<<"$geometry"; then
      window_x="$(sed -n 's/^X=//p' <<<"$geometry")"
      window_y="$(sed -n 's/^Y=//p' <<<"$geometry")"
    fi
  done
  [[ -n "$window_x" ]] && break
  sleep 0.1
done
[[ -n "$window_x" ]] || fail "no 980 x 660 window titled Kestrow within 10 s"
# Nothing hovered: the pointer rests outside the window.
xdotool mousemove 0 0

key() { xdotool key "$@"; }
controls_differ_from() { crop "$controls_region" "$work/controls.png" && ! same "$work/controls.png" "$1"; }
controls_same_as() { crop "$controls_region" "$work/controls.png" && same "$work/controls.png" "$1"; }
# The page arrives with a 300 ms fade; what is compared pixel for pixel is taken after it.
settle() { sleep 0.4; shot; }

until_shown "the setup panel at start-up" setup_panel
key Return
until_shown "the session after Return" active_panel
settle
crop "$controls_region" "$work/running.png"
key space
until_shown "the controls of a paused session after Space" controls_differ_from "$work/running.png"
key space
until_shown "the controls of a running session after Space again" controls_same_as "$work/running.png"
echo "PASS: Return starts a session, Space pauses and resumes it"

for back in Escape alt+Left; do
  key ctrl+comma
  until_shown "the settings form after Ctrl+," settings_form
  settle
  key "$back"
  until_shown "the session again after $back" active_panel
done
echo "PASS: Ctrl+, opens the settings, Escape and Alt+Left come back"

# Back from the settings the page holds the focus: Tab goes to its first control, the settings
# button, and Shift+Tab from there to the last window button.
focus_moves_to() {
  local region="$1" keys="$2" what="$3"
  settle
  crop "$region" "$work/before.png"
  key $keys
  settle
  crop "$region" "$work/after.png"
  same "$work/before.png" "$work/after.png" && fail "$keys showed no focus on $what"
  return 0
}
focus_moves_to "$settings_button_region" Tab "the settings button"
focus_moves_to "$window_buttons_region" shift+Tab "the window buttons"
echo "PASS: Tab and Shift+Tab show the focus on the settings button and the window buttons"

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
