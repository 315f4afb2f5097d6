#!/usr/bin/env bash
# The real program on Wayland, on weston compositors of the test's own: the window maps at its
# size (980 x 660 logical pixels at scale 1 and 2); its own buttons ask the compositor to maximise
# and minimise it, and close ends the program with 0; a second launch passes its activation token
# to the first; the program starts when the compositor hands it a connection; a press and drag on
# the top strip moves it through the compositor, a double click there zooms it, a drag on an edge
# resizes it, and Ctrl+Q from the compositor's keyboard ends it. Screenshots of the home page and
# the settings page at both scales go to the folder given.
#
# What each check looks at:
# - The compositor's own account of the window: weston's scene graph (weston-debug, with weston
#   started with --debug) lists every view it shows, with its place and size in the desktop's
#   logical pixels. A minimised view leaves it.
# - What the program asked of the compositor: WAYLAND_DEBUG=1 makes the Wayland client library
#   write every request and event of the program to its standard error.
# - The buttons are pressed as a screen reader presses them (AT-SPI's press action, ../atspi.py):
#   weston's headless backend has no seat at all, so no pointer or keyboard event can reach a
#   window through it.
# - The move and the resize need a real pointer: the compositor starts them only for a press it
#   delivered itself, named by its seat and serial, and without a seat Qt does not even ask. So
#   that part runs weston's X11 backend on an X server of the test's own, where xdotool moves and
#   presses the X pointer and types on its keyboard, weston turns that into its seat's pointer
#   and keyboard events, and the program gets them as from any Wayland seat.
# The session bus (for the one-instance name and the accessibility bus) is the test's own too.
set -euo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
program="$1"
bus_config="$2"
shots="$3"
system_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

work="$(mktemp -d)"
pids=()
# Stopped last first, each before the next, so that no compositor outlives its X server.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
# The program's and the compositors' logs are kept beside the screenshots.
fail() {
  echo "FAIL: $*"
  cp "$work"/*.log "$work"/*.out "$shots/" 2>/dev/null || true
  echo "logs: $shots"
  for log in "$work"/*.log; do
    [[ -s "$log" ]] || continue
    echo "--- $(basename "$log") (last lines):"
    grep -v '^\[' "$log" | tail -n 20 || true
  done
  exit 1
}

# Nothing of the desktop this runs in: no X server, no compositor, no desktop settings.
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID AT_SPI_BUS_ADDRESS
export QT_QPA_PLATFORM=wayland
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
export XDG_CONFIG_DIRS="$work/system-config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
rm -rf "$shots"
mkdir -p "$shots"

dbus-daemon --config-file="$bus_config" --nofork --nopidfile --print-address=1 >"$work/address" 2>/dev/null &
pids+=("$!")
for _ in $(seq 1 100); do [[ -s "$work/address" ]] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/address")"
export DBUS_SESSION_BUS_ADDRESS

# An accessibility bus on that bus, as tests/system/services/20-session-bus.sh starts one, and the
# program joins it.
mkdir -m 700 "$work/a11y"
XDG_RUNTIME_DIR="$work/a11y" GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately \
  >"$work/a11y/launcher.out" 2>&1 &
pids+=("$!")
a11y_address=""
for _ in $(seq 1 100); do
  a11y_address="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')" && [[ -n "$a11y_address" ]] && break
  sleep 0.05
done
[[ -n "$a11y_address" ]] || fail "the accessibility bus did not start"
AT_SPI_BUS_ADDRESS="$a11y_address" /usr/libexec/at-spi2-registryd >"$work/a11y/registry.out" 2>&1 &
pids+=("$!")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# start_weston <socket> <weston options...>: a compositor on $XDG_RUNTIME_DIR/<socket>, made the
# one the programs started after it use.
start_weston() {
  local socket="$1"
  shift
  weston --no-config --socket="$socket" --idle-time=0 --debug --log="$work/weston-$socket.out" "$@" &
  pids+=("$!")
  export WAYLAND_DISPLAY="$socket"
  for _ in $(seq 1 200); do
    # Ready once its shell has put up the panel.
    scene_graph | grep -q 'panel for output' && return 0
    sleep 0.05
  done
  fail "weston $* did not start: $(cat "$work/weston-$socket.out")"
}
scene_graph() { timeout 5 weston-debug scene-graph 2>/dev/null; }

# window_place <pid>: where the compositor shows the top-level window of process <pid>, as
# WxH+X+Y in logical pixels; nothing when it shows none ("unread" when the scene graph could not
# be read).
window_place() {
  scene_graph | awk -v pid="$1" '
    /^Weston scene graph/ { read = 1 }
    END { if (!read) print "unread" }
    /^\tView / { mine = ($0 ~ "role xdg_toplevel" && $0 ~ "PID " pid ",") }
    mine && /^\t\tposition:/ {
      # "position: (x1, y1) -> (x2, y2)", where a place may be negative.
      sub(/->/, " ")
      split($0, v, /[^-0-9]+/)
      printf "%dx%d%+d%+d\n", v[4] - v[2], v[5] - v[3], v[2], v[3]
      exit
    }'
}
# read_place <place>: w, h, x and y from a window_place.
read_place() {
  [[ "$1" =~ ^([0-9]+)x([0-9]+)([-+][0-9]+)([-+][0-9]+)$ ]] || fail "the compositor shows no window: '$1'"
  w="${BASH_REMATCH[1]}" h="${BASH_REMATCH[2]}" x=$((BASH_REMATCH[3])) y=$((BASH_REMATCH[4]))
}
# at <w> <h> <x> <y>: the pattern of that exact place; anywhere: of any place.
at() {
  local place
  place="$(printf '%dx%d%+d%+d' "$@")"
  echo "${place//+/\\+}"
}
anywhere='[-+][0-9]+[-+][0-9]+'
# expect_place <pid> <what> <pattern>: window_place matches the extended regular expression soon.
expect_place() {
  local place=""
  for _ in $(seq 1 100); do
    place="$(window_place "$1")"
    [[ "$place" =~ ^$3$ ]] && return 0
    sleep 0.1
  done
  fail "$2: the compositor shows the window as '${place:-nothing}', expected $3"
}

# start_kestrow <log name>: the program on the current compositor, its requests and events logged
# to $work/<log name>.log, its process in pid; waits for the home page.
start_kestrow() {
  WAYLAND_DEBUG=1 "$program" 2>"$work/$1.log" &
  pid=$!
  pids+=("$pid")
  atspi wait 'panel:New session' 'push button:Start focus session'
}
atspi() { /usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" "$@" || fail "atspi.py $*"; }
# saw <log name> <extended regular expression>: the program's Wayland log has a line matching it
# soon (the log is written as the program goes).
saw() {
  for _ in $(seq 1 50); do
    grep -Eq "$2" "$work/$1.log" && return 0
    sleep 0.1
  done
  return 1
}

# expect_exit <what>: after <what>, the program ends soon, with 0.
expect_exit() {
  local status
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "after $1 the program still runs"
  status=0
  wait "$pid" || status=$?
  ((status == 0)) || fail "after $1 the program ended with $status"
}

# shoot <file> <scale>: the compositor's whole output, after the page's fade; the window's part of
# it must not be one flat colour (a window drawn black, transparent or not at all).
shoot() {
  local w h x y colours
  sleep 0.5
  rm -rf "$work/shot"
  mkdir "$work/shot"
  (cd "$work/shot" && timeout 10 weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
  mv "$work"/shot/*.png "$shots/$1"
  read_place "$(window_place "$pid")"
  colours="$(convert "$shots/$1" -crop "$((w * $2))x$((h * $2))+$((x * $2))+$((y * $2))" +repage -format '%k' info:)"
  ((colours > 100)) || fail "$1: the window's part of the screenshot has only $colours colours"
  echo "screenshot: $shots/$1"
}

# --- On the headless backend, at scale 1 --------------------------------------------------------
start_weston kestrow-1 --backend=headless-backend.so --use-pixman --width=1280 --height=800
start_kestrow first
# The panel takes the top 32 pixels; the shell places the window anywhere below it.
expect_place "$pid" "scale 1" "980x660$anywhere"
saw first 'xdg_surface@[0-9]+\.set_window_geometry\(0, 0, 980, 660\)' || fail "no 980 x 660 window geometry"
# The compositor places the window, and tells no client where: the program claims no place of its own.
[[ "$(atspi extents 'filler:Kestrow')" == 980x660+0+0 ]] || fail "the window claims $(atspi extents 'filler:Kestrow')"
echo "PASS: the window maps at 980 x 660"
shoot home-scale1.png 1
atspi press 'push button:Settings'
atspi wait 'tool bar:Settings' 'check box:Enable sound'
shoot settings-scale1.png 1
atspi press 'push button:Back'
atspi wait 'panel:New session'

# Maximise: the compositor answers with a configure at the size of its usable area, which the
# program takes (the button now restores); restore gives the old size back.
atspi press 'push button:Maximize'
saw first 'xdg_toplevel@[0-9]+\.set_maximized\(\)' || fail "maximise sent no set_maximized"
saw first 'xdg_toplevel@[0-9]+\.configure\(1280, 768,' || fail "no maximised configure came"
atspi wait 'push button:Restore'
expect_place "$pid" "maximised" "$(at 1280 768 0 32)"
atspi press 'push button:Restore'
saw first 'xdg_toplevel@[0-9]+\.unset_maximized\(\)' || fail "restore sent no unset_maximized"
expect_place "$pid" "restored" "980x660$anywhere"
atspi wait 'push button:Maximize'
echo "PASS: maximise and restore"

# A second launch with a token: it leaves with 0 and the first gets the token with the request.
# weston 10 offers no xdg_activation_v1 (the protocol through which a client hands a token to the
# compositor); on a compositor that does, the first must hand the token on.
dbus-monitor "type='method_call',interface='org.freedesktop.Application',member='Activate'" \
  >"$work/activate.out" 2>&1 &
pids+=("$!")
# Listening once the bus has given it its name.
for _ in $(seq 1 100); do grep -q 'member=NameAcquired' "$work/activate.out" && break; sleep 0.05; done
set +e
XDG_ACTIVATION_TOKEN=kestrow-test-token timeout 30 "$program" >"$work/second.out" 2>&1
status=$?
set -e
((status == 0)) || fail "the second launch exited with $status: $(cat "$work/second.out")"
for _ in $(seq 1 50); do grep -q 'kestrow-test-token' "$work/activate.out" && break; sleep 0.1; done
grep -A 3 '"activation-token"' "$work/activate.out" | grep -q '"kestrow-test-token"' ||
  fail "the token did not come with the request: $(cat "$work/activate.out")"
if grep -Eq 'wl_registry@[0-9]+\.global\([0-9]+, "xdg_activation_v1"' "$work/first.log"; then
  saw first 'xdg_activation_v1@[0-9]+\.activate\("kestrow-test-token", wl_surface@' ||
    fail "the first launch did not hand the token to the compositor"
  echo "PASS: a second launch's token goes to the compositor"
else
  ! grep -q 'xdg_activation' "$work/first.log" || fail "xdg_activation used though not offered"
  echo "PASS: a second launch's token reaches the first (this compositor offers no xdg_activation_v1)"
fi
kill -0 "$pid" 2>/dev/null || fail "the first launch is gone after the second"
expect_place "$pid" "after the second launch" "980x660$anywhere"

# Minimise: xdg-shell tells a client nothing back, but weston's shell takes the view off the
# screen.
atspi press 'push button:Minimize'
saw first 'xdg_toplevel@[0-9]+\.set_minimized\(\)' || fail "minimise sent no set_minimized"
expect_place "$pid" "minimised" ''
echo "PASS: minimise asks the compositor, which takes the window off the screen"

# Close ends the program, with 0.
atspi press 'push button:Close'
expect_exit "close"
echo "PASS: close ends the program with 0"

# Started as a compositor starts a client itself: handed a connection already made
# (WAYLAND_SOCKET), with no socket named and the platform left for Qt to take from the session.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1 /usr/bin/python3 -c '
import os, socket, sys
connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
connection.connect(sys.argv[1])
os.set_inheritable(connection.fileno(), True)
os.environ["WAYLAND_SOCKET"] = str(connection.fileno())
os.execv(sys.argv[2], sys.argv[2:])
' "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$program" 2>"$work/handed.log" &
pid=$!
pids+=("$pid")
atspi wait 'panel:New session'
expect_place "$pid" "handed a connection" "980x660$anywhere"
echo "PASS: started with a connection handed over, the window maps"
kill "$pid"
wait "$pid" 2>/dev/null || true

# --- On the headless backend, at scale 2: the same logical size, drawn at twice the pixels ----
start_weston kestrow-2 --backend=headless-backend.so --use-pixman --width=1280 --height=800 --scale=2
start_kestrow scale2
expect_place "$pid" "scale 2" "980x660$anywhere"
saw scale2 'wl_surface@[0-9]+\.set_buffer_scale\(2\)' || fail "the window is not drawn at scale 2"
shoot home-scale2.png 2
atspi press 'push button:Settings'
atspi wait 'tool bar:Settings' 'check box:Enable sound'
shoot settings-scale2.png 2
echo "PASS: at scale 2 the window maps at 980 x 660 logical pixels"
kill "$pid"
wait "$pid" 2>/dev/null || true

# --- On the X11 backend, for a real pointer --------------------------------------------------
# Numbered apart from the X servers of the other tests, which look for a free one from 90 on at the
# same time.
display=190
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
Xvfb ":$display" -noreset -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 100); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.05; done
# weston's output is its one X window, at the X screen's top left, so X and desktop coordinates
# are the same.
DISPLAY=":$display" start_weston kestrow-x --backend=x11-backend.so --use-pixman --width=1280 --height=800
start_kestrow drag
expect_place "$pid" "on the X11 backend" "980x660$anywhere"
read_place "$(window_place "$pid")"
pointer() { DISPLAY=":$display" xdotool "$@"; }
# pointer_events: how many pointer arrivals and motions the program has been told of so far.
pointer_events() { grep -Ec 'wl_pointer@[0-9]+\.(enter|motion)\(' "$work/drag.log" || true; }
# pointer_story: the program's last pointer and move requests, for a failure's message.
pointer_story() { grep -E 'wl_pointer@|xdg_toplevel@[0-9]+\.(move|resize)' "$work/drag.log" | tail -n 15; }
# press_drag <x> <y> <dx> <dy>: presses the left button at <x>,<y> and moves the pointer by <dx>,<dy>
# in ten steps before letting go.
# The press waits until the program has heard of the pointer over it: on a loaded machine the
# compositor can lag behind xdotool, and a press it delivers before the pointer's arrival goes to
# whatever the pointer was over before.
press_drag() {
  local step seen
  seen="$(pointer_events)"
  pointer mousemove "$1" "$2"
  for _ in $(seq 1 50); do (($(pointer_events) > seen)) && break; sleep 0.1; done
  (($(pointer_events) > seen)) || fail "the pointer moved to $1,$2 and the program heard nothing of it"
  sleep 0.2
  pointer mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    pointer mousemove $(($1 + $3 * step / 10)) $(($2 + $4 * step / 10))
    sleep 0.05
  done
  pointer mouseup 1
}
# Left of the middle of the top strip: no control there, whichever side the buttons are on.
press_drag $((x + 300)) $((y + 20)) -150 60
saw drag 'xdg_toplevel@[0-9]+\.move\(wl_seat@[0-9]+, [0-9]+\)' ||
  fail "the press sent no move request (the window at $x,$y); the program's last pointer events:
$(pointer_story)"
expect_place "$pid" "dragged" "$(at 980 660 $((x - 150)) $((y + 60)))"
echo "PASS: a drag on the top strip moves the window through the compositor"

# The compositor held the pointer for the move; a double click there afterwards still zooms, and
# zooms back.
x=$((x - 150)) y=$((y + 60))
pointer mousemove $((x + 300)) $((y + 20))
sleep 0.2
pointer click --repeat 2 --delay 80 1
expect_place "$pid" "double-clicked" "$(at 1280 768 0 32)"
pointer mousemove 600 52
sleep 0.2
pointer click --repeat 2 --delay 80 1
expect_place "$pid" "double-clicked again" "$(at 980 660 "$x" "$y")"
echo "PASS: a double click on the top strip maximises and restores"

# A drag on the right edge resizes through the compositor.
press_drag $((x + 978)) $((y + 300)) 60 0
saw drag 'xdg_toplevel@[0-9]+\.resize\(wl_seat@[0-9]+, [0-9]+, 8\)' ||
  fail "the press sent no resize request; the program's last pointer events:
$(pointer_story)"
expect_place "$pid" "resized" "$(at 1040 660 "$x" "$y")"
echo "PASS: a drag on the right edge resizes the window through the compositor"

# Keys come through the compositor's keyboard as well: Ctrl+Q ends the program, with 0.
pointer key ctrl+q
expect_exit "Ctrl+Q"
echo "PASS: Ctrl+Q from the compositor's keyboard ends the program with 0"
