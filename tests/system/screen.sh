# Sourced by the system tests that drive the real program's window. Its controls and pages are found
# as a screen reader finds them, over AT-SPI (tests/system/atspi.py), so they are found wherever the
# layout puts them; what must be compared as drawn is a screenshot of one control's own place on the
# screen.
#
# The caller sets program (the program to run) and test_name (for the screenshot a failure keeps).
# The program runs on the test X server and session bus with a config folder of its own under $work;
# start_program starts it (its process in pid) and waits for the home page, stop_program ends it,
# and fail() reports with the screen and the program's output. Both go when the test ends.

system_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

: "${KESTROW_TEST_DISPLAY:?the test command starts an X server and names it in KESTROW_TEST_DISPLAY}"
: "${KESTROW_TEST_DBUS_ADDRESS:?the test command starts a session bus with dunst in KESTROW_TEST_DBUS_ADDRESS}"
export DISPLAY="$KESTROW_TEST_DISPLAY"
export DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

work="$(mktemp -d)"
export XDG_CONFIG_HOME="$work/config"
# The session and the history of the program under test are its own too.
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
pid=""
stop_program() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=""
}
trap 'stop_program; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  keep_screen "${TMPDIR:-/tmp}/kestrow-$test_name-failure.png"
  [[ -s "$work/program.log" ]] && echo "program output:" && cat "$work/program.log"
  exit 1
}

start_program() {
  "$program" >"$work/program.log" 2>&1 &
  pid=$!
  # The home page's setup panel once the program is on the accessibility bus.
  setup_panel
}

# The accessibility bus on the test session bus says accessibility is off, so that the programs of
# the other tests leave it alone; this one joins it all the same.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# atspi <command> <control>...: tests/system/atspi.py on the program; the test fails when it does.
# Debian's interpreter, for the bindings Debian installs.
atspi() {
  /usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" "$@" || fail "atspi.py $*"
}
# click <control>: with the mouse, in the middle of where the control is.
click() { atspi click "$1"; }
# shoot <control> <file>: a screenshot of the control alone.
shoot() {
  local place
  place="$(/usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" extents "$1")" || fail "atspi.py extents $1"
  import -window root -crop "$place" +repage "$2"
}
same() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" == "0" ]]; }
# The page arrives with a 300 ms fade; what is compared pixel for pixel is taken after it.
settle() { sleep 0.4; }
# The whole screen as the test failed, for its report.
keep_screen() {
  import -window root "$1" 2>/dev/null && echo "screen at the failure: $1"
}

# The pages, each told by what shows on it and what does not.
setup_panel() { atspi wait 'panel:New session' 'push button:Start focus session' '!panel:Current session'; }
active_panel() { atspi wait 'panel:Current session' 'progress bar:Focus period*' '!panel:New session'; }
settings_form() {
  atspi wait 'tool bar:Settings' 'panel:Session setup' 'check box:Enable sound' 'check box:Enable notifications' \
    '!panel:New session' '!panel:Current session'
}
