# Sourced by test.sh: for the notification and window system tests.
# - A private session bus with dunst on it, showing on $KESTROW_TEST_DISPLAY, in
#   KESTROW_TEST_DBUS_ADDRESS. dunst's config keeps notifications until closed, except those whose
#   summary contains "expires" (gone after a second), and its menu picks the "Stop alarm" action.
# - On that bus, an accessibility bus with its registry, for the system tests that find the
#   program's controls as a screen reader does (tests/system/atspi.py).
# - A second private session bus with no notification server, in KESTROW_TEST_EMPTY_DBUS_ADDRESS.
# - A second X server, one 3200 x 1200 screen split into two monitors (left 1600 x 1000 at 0,0 and
#   right 1600 x 1200 at 1600,0), in KESTROW_TEST_DUAL_DISPLAY.
# Every process started here is recorded in service_pids, for test.sh to stop.

session_bus_dir="${build:-$root/build}/test-services/session-bus"
rm -rf "$session_bus_dir"
mkdir -p "$session_bus_dir"

# Our buses start nothing on demand: no installed notification server may stand in for dunst,
# or appear on the bus that must have none.
bus_config="$root/tests/support/session-bus.conf"

# Starts a private bus in the background and sets private_bus_address once it accepts connections.
# (Not in a command substitution: its subshell would lose the process id.)
start_private_bus() {
  local address_file="$1"
  dbus-daemon --config-file="$bus_config" --nofork --nopidfile --print-address=1 >"$address_file" 2>/dev/null &
  service_pids+=("$!")
  for _ in $(seq 1 100); do
    [[ -s "$address_file" ]] && break
    sleep 0.05
  done
  private_bus_address="$(head -n 1 "$address_file")"
}

start_private_bus "$session_bus_dir/address"
export KESTROW_TEST_DBUS_ADDRESS="$private_bus_address"
start_private_bus "$session_bus_dir/empty-address"
export KESTROW_TEST_EMPTY_DBUS_ADDRESS="$private_bus_address"

cat >"$session_bus_dir/pick-stop-alarm.sh" <<'SCRIPT'
#!/bin/sh
# dunst's menu: answer with the line of the "Stop alarm" action.
grep -m 1 'Stop alarm'
SCRIPT
chmod +x "$session_bus_dir/pick-stop-alarm.sh"

# The program's icon where dunst looks for icons by name, as an installed Kestrow's would be found.
mkdir -p "$session_bus_dir/icons"
cp "$root"/assets/icons/128x128/*.png "$session_bus_dir/icons/"

cat >"$session_bus_dir/dunstrc" <<CONFIG
[global]
    icon_path = $session_bus_dir/icons
    max_icon_size = 32
    monitor = 0
    follow = none
    idle_threshold = 0
    history_length = 100
    sticky_history = yes
    show_indicators = no
    dmenu = $session_bus_dir/pick-stop-alarm.sh
    browser = /bin/true
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
[expires_quickly]
    summary = "*expires*"
    timeout = 1
CONFIG

DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS" DISPLAY="$KESTROW_TEST_DISPLAY" \
  dunst -config "$session_bus_dir/dunstrc" >"$session_bus_dir/dunst.log" 2>&1 &
service_pids+=("$!")
for _ in $(seq 1 100); do
  DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS" dunstctl count displayed >/dev/null 2>&1 && break
  sleep 0.05
done

# The accessibility bus. Its launcher answers as org.a11y.Bus on the dunst bus and says
# accessibility is off, from settings of its own in memory (never the user's), so only a program
# started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 joins it and every other test's program runs as
# before. It gets no display: there it would put the bus's address on the X server, where every Qt
# program finds it and joins. The registry is started here rather than by the accessibility bus on
# demand, so that its process id is recorded like the others'.
# Its socket goes into a short folder of its own: under the build folder of a deep checkout the
# path would pass the length a Unix socket's address may have.
a11y_dir="$(mktemp -d /tmp/kestrow-a11y.XXXXXX)"
service_dirs+=("$a11y_dir")
DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS" XDG_RUNTIME_DIR="$a11y_dir" GSETTINGS_BACKEND=memory \
  env -u DISPLAY /usr/libexec/at-spi-bus-launcher --launch-immediately >"$a11y_dir/launcher.log" 2>&1 &
service_pids+=("$!")
a11y_address=""
for _ in $(seq 1 100); do
  a11y_address="$(DBUS_SESSION_BUS_ADDRESS="$KESTROW_TEST_DBUS_ADDRESS" dbus-send --session --print-reply=literal \
    --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')" && [[ -n "$a11y_address" ]] && break
  sleep 0.05
done
AT_SPI_BUS_ADDRESS="$a11y_address" DISPLAY="$KESTROW_TEST_DISPLAY" \
  /usr/libexec/at-spi2-registryd >"$a11y_dir/registry.log" 2>&1 &
service_pids+=("$!")
for _ in $(seq 1 100); do
  DBUS_SESSION_BUS_ADDRESS="$a11y_address" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.a11y.atspi.Registry >/dev/null 2>&1 && break
  sleep 0.05
done

start_xvfb $((${KESTROW_TEST_DISPLAY#:} + 1)) 3200x1200x24
export KESTROW_TEST_DUAL_DISPLAY="$xvfb_display"
DISPLAY="$KESTROW_TEST_DUAL_DISPLAY" xrandr --setmonitor left 1600/423x1000/265+0+0 screen >/dev/null
DISPLAY="$KESTROW_TEST_DUAL_DISPLAY" xrandr --setmonitor right 1600/423x1200/317+1600+0 none >/dev/null
