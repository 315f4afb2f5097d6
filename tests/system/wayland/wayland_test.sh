#!/usr/bin/env bash
# The real program on Wayland, on compositors of the test's own: the window maps at its size
# (980 x 660 logical pixels at scale 1 and 2); its own buttons ask the compositor to maximise and
# minimise it, and close ends the program with 0; a second launch passes its activation token to
# the first, which hands it to a compositor that takes tokens; the program starts when the
# compositor hands it a connection; a press and drag on the top strip moves it through the
# compositor, a double click there asks to zoom it, a drag on an edge resizes it, and Ctrl+Q from
# the compositor's keyboard ends it; opening a notification hands the token its server sent with
# the click to sway, which focuses the window. Screenshots of the home page and the settings page
# at both scales go to the folder given.
#
# What each check looks at:
# - The compositor's own account of the window: weston's scene graph (weston-debug, with weston
#   started with --debug) lists every view it shows, with its place and size in the desktop's
#   logical pixels, and a minimised view leaves it; sway's tree (swaymsg -t get_tree) gives each
#   window's place, size, focus and workspace.
# - What the program asked of the compositor and heard from it: WAYLAND_DEBUG=1 makes the Wayland
#   client library write every request and event of the program to its standard error.
# - The buttons are pressed as a screen reader presses them (AT-SPI's press action, ../atspi.py):
#   weston's headless backend has no seat at all, so no pointer or keyboard event can reach a
#   window through it.
# - The move, the resize, the double click and the keys need a real seat: the compositor starts a
#   move or resize only for a press it delivered itself, named by its seat and serial, and without
#   a seat Qt does not even ask. That part runs sway's headless backend, whose seat gets a virtual
#   pointer and keyboard (./wlr_seat.py): the pointer's motions and presses go through sway's own
#   input handling, as a mouse's do, and wtype types on a virtual keyboard of the same seat. Each
#   step waits for what sway or the program reports back, never for a time.
# The session bus (for the one-instance name and the accessibility bus) is the test's own too.
set -eEuo pipefail
[[ -n "${KESTROW_TRACE:-}" ]] && set -x
# A command failing where no check expects it ends the test saying where (in the test's own shell
# only: a command substitution's failure shows in the command that uses it).
trap '((BASH_SUBSHELL)) || fail "line $LINENO: $BASH_COMMAND failed"' ERR
# Writing to a helper that is gone fails the test as well, rather than killing it before it can
# stop what it started.
trap 'fail "a helper of the test is gone"' PIPE
program="$1"
bus_config="$2"
shots="$3"
app_id="$4"
system_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

work="$(mktemp -d)"
pids=()
# Stopped last first, each before the next, so that no client outlives its compositor; one that
# does not end on SIGTERM (a program hung on its way out) is killed.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || continue
    for _ in $(seq 1 100); do running "${pids[i]}" || break; sleep 0.1; done
    kill -KILL "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
# running <pid>: the process is there and has not ended (an ended one waits as a zombie until
# waited for).
running() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  [[ "${stat##*) }" != Z* ]]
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
for _ in $(seq 1 400); do [[ -s "$work/address" ]] && break; sleep 0.05; done
[[ -s "$work/address" ]] || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/address")"
export DBUS_SESSION_BUS_ADDRESS

# An accessibility bus on that bus, as tests/system/services/20-session-bus.sh starts one, and the
# program joins it.
mkdir -m 700 "$work/a11y"
XDG_RUNTIME_DIR="$work/a11y" GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately \
  >"$work/a11y/launcher.out" 2>&1 &
pids+=("$!")
a11y_address=""
for _ in $(seq 1 400); do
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
  for _ in $(seq 1 400); do
    # Ready once its shell has put up the panel.
    scene_graph | grep 'panel for output' >/dev/null && return 0
    sleep 0.05
  done
  fail "weston $* did not start: $(cat "$work/weston-$socket.out")"
}
scene_graph() { timeout 5 weston-debug scene-graph 2>/dev/null; }

# window_place <pid>: where the compositor shows the top-level window of process <pid>, as
# WxH+X+Y in logical pixels; nothing when it shows none ("unread" when the scene graph could not
# be read).
window_place() {
  local graph
  # A read cut short (weston-debug slow on a loaded machine and stopped by the timeout) shows
  # only part of the views: that is no answer, not a window gone.
  graph="$(scene_graph)" || { echo unread; return 0; }
  awk -v pid="$1" <<<"$graph" '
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
  for _ in $(seq 1 200); do
    place="$(window_place "$1")" || true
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
atspi() { /usr/bin/python3 "$system_dir/atspi.py" --pid "$pid" --timeout 30 "$@" || fail "atspi.py $*"; }
# saw <log name> <extended regular expression>: the program's Wayland log has a line matching it
# soon (the log is written as the program goes).
saw() {
  for _ in $(seq 1 200); do
    grep -Eq "$2" "$work/$1.log" && return 0
    sleep 0.1
  done
  return 1
}

# on_its_way_out <log name>: what to add to a failure when the program's Wayland log shows it
# had already let go of the compositor's globals: it hangs after that, in Qt's teardown.
on_its_way_out() {
  ! grep -Eq -- '-> xdg_wm_base@[0-9]+\.destroy\(\)' "$work/$1.log" ||
    echo " (it had let go of the compositor's globals: it hangs in Qt's Wayland teardown)"
}
# expect_exit <what> <log name>: after <what>, the program ends soon, with 0.
expect_exit() {
  local status
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "after $1 the program still runs$(on_its_way_out "$2")"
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
  colours="$(convert "$shots/$1" -crop "$((w * $2))x$((h * $2))+$((x * $2))+$((y * $2))" +repage -format '%k' info:)" ||
    fail "$1: the screenshot cannot be read"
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
# compositor), so the first must not use it; on sway, below, it must hand the token on.
dbus-monitor "type='method_call',interface='org.freedesktop.Application',member='Activate'" \
  >"$work/activate.out" 2>&1 &
pids+=("$!")
# Listening once the bus has given it its name.
for _ in $(seq 1 400); do grep -q 'member=NameAcquired' "$work/activate.out" && break; sleep 0.05; done
grep -q 'member=NameAcquired' "$work/activate.out" || fail "dbus-monitor did not start listening"
status=0
XDG_ACTIVATION_TOKEN=kestrow-test-token WAYLAND_DEBUG=1 timeout -k 10 30 "$program" >"$work/second.out" \
  2>"$work/second.log" || status=$?
((status == 0)) || fail "the second launch exited with $status$(on_its_way_out second): $(cat "$work/second.out")"
for _ in $(seq 1 200); do grep -q 'kestrow-test-token' "$work/activate.out" && break; sleep 0.1; done
grep -A 3 '"activation-token"' "$work/activate.out" | grep '"kestrow-test-token"' >/dev/null ||
  fail "the token did not come with the request: $(cat "$work/activate.out")"
! grep -Eq 'wl_registry@[0-9]+\.global\([0-9]+, "xdg_activation_v1"' "$work/first.log" ||
  fail "weston offers xdg_activation_v1 now: this part no longer shows a compositor without it"
! grep -q 'xdg_activation' "$work/first.log" || fail "xdg_activation used though not offered"
echo "PASS: a second launch's token reaches the first (this compositor offers no xdg_activation_v1)"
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
expect_exit "close" first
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

# --- On sway's headless backend, for a real seat ---------------------------------------------
# sway refuses to start as root: as root, the test runs it as nobody, in a folder of its own that
# nobody owns. The programs here stay root, which may use its sockets.
sway_dir="$work/sway"
mkdir -m 700 "$sway_dir"
as_sway_user=()
if ((EUID == 0)); then
  as_sway_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$sway_dir"
  chmod 711 "$work"
fi
# Only what the test needs: one output the size of weston's, no bar, no X server.
cat >"$sway_dir/config" <<CONFIG
output HEADLESS-1 mode 1280x800 position 0 0
xwayland disable
# The window's own frame is all of it on screen: sway draws no border or title around it.
default_border none
default_floating_border none
# sway tiles by default; floating, the window moves and resizes as on a stacking desktop.
for_window [app_id="$app_id"] floating enable
# The pointer only points; a request sway grants (an activation) moves the focus.
focus_follows_mouse no
focus_on_window_activation focus
CONFIG
chmod 644 "$sway_dir/config"
export SWAYSOCK="$sway_dir/ipc.sock"
XDG_RUNTIME_DIR="$sway_dir" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_sway_user[@]}" sway -c "$sway_dir/config" >"$work/sway.out" 2>&1 &
pids+=("$!")
sway_output() { swaymsg -t get_outputs 2>/dev/null | /usr/bin/python3 -c '
import json, sys
for output in json.loads(sys.stdin.read() or "[]"):
    rect = output["rect"]
    print(output["name"], "%dx%d+%d+%d" % (rect["width"], rect["height"], rect["x"], rect["y"]))'; }
for _ in $(seq 1 200); do
  # Ready once it answers on its socket with the output of its configuration.
  [[ "$(sway_output)" == "HEADLESS-1 1280x800+0+0" ]] && break
  sleep 0.1
done
[[ "$(sway_output)" == "HEADLESS-1 1280x800+0+0" ]] || fail "sway did not start: $(cat "$work/sway.out")"
WAYLAND_DISPLAY=""
for socket in "$sway_dir"/wayland-*; do [[ -S "$socket" ]] && WAYLAND_DISPLAY="$socket"; done
[[ -n "$WAYLAND_DISPLAY" ]] || fail "sway made no Wayland socket"
export WAYLAND_DISPLAY

# The seat's pointer and keyboard (./wlr_seat.py), held until the end; seat <command> has them do
# <command> and returns once sway has handled it. The pointer is a device of the seat rather than
# sway's own seat cursor (swaymsg seat - cursor set/press): sway 1.7 only takes a cursor set as a
# change of what the pointer is over, and does not pass it on to a move or resize in progress, so
# no drag can be made with it.
coproc seat_devices { exec /usr/bin/python3 "$system_dir/wayland/wlr_seat.py" 2>"$work/seat.out"; }
pids+=("$seat_devices_PID")
exec {seat_in}>&"${seat_devices[1]}" {seat_out}<&"${seat_devices[0]}"
seat_reply=""
seat() {
  echo "$*" >&"$seat_in"
  IFS= read -r -t 30 seat_reply <&"$seat_out" || fail "wlr_seat.py did not answer '$*': $(cat "$work/seat.out")"
  [[ "$seat_reply" == done || "$seat_reply" == "token "* ]] || fail "wlr_seat.py $*: $seat_reply"
}
IFS= read -r -t 30 seat_reply <&"$seat_out" || fail "the seat's devices did not come: $(cat "$work/seat.out")"
[[ "$seat_reply" == ready ]] || fail "wlr_seat.py: $seat_reply"
seats="$(swaymsg -t get_seats)" || fail "sway does not answer"
[[ "$seats" == *'"capabilities": 3,'* ]] || fail "sway's seat has no pointer and keyboard: $seats"

# sway_window <pid>: the window of process <pid> as sway's tree shows it, "WxH+X+Y focused
# visible fullscreen" (its place and size in the desktop's logical pixels, whether it has the
# focus, whether it is on a shown workspace, sway's fullscreen mode); nothing when sway has none.
sway_window() {
  swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        rect = node["rect"]
        print("%dx%d%+d%+d %s %s %d" % (rect["width"], rect["height"], rect["x"], rect["y"],
              node["focused"], node["visible"], node["fullscreen_mode"]))
        sys.exit()
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.loads(sys.stdin.read() or "{}"))' "$1"
}
# drawn <w> <h>: the program's last window geometry is <w> x <h>, and sway has shown what it
# committed after setting it: the frame callback of its window's next commit is done.
drawn() {
  awk -v size="$1, $2)" '
    match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
      split(substr($0, RSTART, RLENGTH), ids, /[^0-9]+/)
      surface_of[ids[2]] = ids[3]
    }
    match($0, /-> xdg_surface@[0-9]+\.set_window_geometry\(/) {
      split(substr($0, RSTART, RLENGTH), ids, /[^0-9]+/)
      surface = index($0, "(0, 0, " size) ? surface_of[ids[2]] : ""
      callback = ""
      done = 0
      next
    }
    surface != "" && callback == "" && index($0, "-> wl_surface@" surface ".frame(new id wl_callback@") {
      callback = $0
      sub(/.*wl_callback@/, "", callback)
      sub(/\).*/, "", callback)
    }
    callback != "" && index($0, "wl_callback@" callback ".done(") { done = 1 }
    END { exit !done }' "$work/seat.log"
}
# expect_window <what> <pattern>: sway_window of the program matches the extended regular
# expression soon.
expect_window() {
  local window=""
  for _ in $(seq 1 200); do
    window="$(sway_window "$pid")" || true
    [[ "$window" =~ ^$2$ ]] && return 0
    sleep 0.1
  done
  fail "$1: sway shows the window as '${window:-nothing}', expected $2"
}
# count <pattern>: how many lines of the program's Wayland log match it so far.
count() { grep -Ec "$1" "$work/seat.log" || true; }
# await_more <what> <pattern> <count before>: the log soon has more lines matching it.
await_more() {
  for _ in $(seq 1 200); do
    (($(count "$2") > $3)) && return 0
    sleep 0.1
  done
  fail "$1; the program's last pointer events and requests:
$(pointer_story)"
}
# await_answer <what> <request pattern> <event pattern>: the log soon has a line matching the
# event after the last one matching the request.
await_answer() {
  for _ in $(seq 1 200); do
    awk -v request="$2" -v event="$3" '$0 ~ request { asked = 1; answered = 0; next }
      asked && $0 ~ event { answered = 1 } END { exit !answered }' "$work/seat.log" && return 0
    sleep 0.1
  done
  fail "$1; the program's last pointer events and requests:
$(pointer_story)"
}
pointer_story() {
  grep -E 'wl_pointer@[0-9]+\.(enter|leave|button)|xdg_toplevel@[0-9]+\.(move|resize|set_maximized|unset_maximized|configure)' \
    "$work/seat.log" | tail -n 15
}
# point_at <x> <y>: moves the pointer there (on the desktop) and waits until the program has been
# told it is there: the last place of an enter or motion it heard is the window's <x>,<y>.
point_at() {
  local heard=""
  seat move "$1" "$2"
  for _ in $(seq 1 200); do
    heard="$(grep -E 'wl_pointer@[0-9]+\.(enter|motion)\(' "$work/seat.log" | tail -n 1 |
      sed -nE 's/.*, (-?[0-9]+)\.[0-9]+, (-?[0-9]+)\.[0-9]+\)$/\1,\2/p')" || true
    [[ "$heard" == "$(($1 - x)),$(($2 - y))" ]] && return 0
    sleep 0.1
  done
  fail "the pointer went to $1,$2 and the program last heard of it at ${heard:-no place} of its window"
}
# press_for <what> <request pattern>: presses the left button and waits until the program has
# asked for the request and sway has taken the pointer for it (the pointer leaves the window while
# sway moves or resizes it).
press_for() {
  local requests leaves
  requests="$(count "$2")" leaves="$(count 'wl_pointer@[0-9]+\.leave\(')"
  seat press
  await_more "the press sent no $1 request" "$2" "$requests"
  await_more "sway did not take the pointer for the $1" 'wl_pointer@[0-9]+\.leave\(' "$leaves"
}
# release_grab: lets go of the button, and waits until sway has given the pointer back.
release_grab() {
  local enters
  enters="$(count 'wl_pointer@[0-9]+\.enter\(')"
  seat release
  await_more "the pointer did not come back to the window" 'wl_pointer@[0-9]+\.enter\(' "$enters"
}

start_kestrow seat
expect_window "on sway" "980x660$anywhere True True 0"
read_place "$(sway_window "$pid" | cut -d' ' -f1)"
# The pointer through sway's seat as from a mouse: sway sends a press only to the window under
# the pointer, and starts a move or resize only for a press it delivered itself, named by its seat
# and serial.
# Left of the middle of the top strip: no control there, whichever side the buttons are on.
point_at $((x + 300)) $((y + 20))
press_for move 'xdg_toplevel@[0-9]+\.move\(wl_seat@[0-9]+, [0-9]+\)'
for step in 1 2 3 4 5 6 7 8 9 10; do seat move $((x + 300 - 15 * step)) $((y + 20 + 6 * step)); done
release_grab
expect_window "dragged" "$(at 980 660 $((x - 150)) $((y + 60))) True True 0"
echo "PASS: a drag on the top strip moves the window through the compositor"

# A double click there asks to zoom. sway keeps windows as they are on set_maximized (it
# answers with a configure without the maximised state): the program must take that answer, keep
# its size and place and go on offering to maximise, and ask again at the next double click
# rather than to restore. Zooming back by a double click, checked when a compositor took the
# request, cannot be shown here; the buttons' maximise and restore are checked on weston above.
x=$((x - 150)) y=$((y + 60))
point_at $((x + 300)) $((y + 20))
for click in first second; do
  asked="$(count 'xdg_toplevel@[0-9]+\.set_maximized\(\)')"
  # The first press starts a move, as any press on the strip does; its release ends it.
  press_for move 'xdg_toplevel@[0-9]+\.move\('
  release_grab
  seat press again
  await_more "the $click double click sent no set_maximized" 'xdg_toplevel@[0-9]+\.set_maximized\(\)' "$asked"
  seat release
  await_answer "sway did not answer the $click set_maximized" 'xdg_toplevel@[0-9]+\.set_maximized\(\)' \
    'xdg_toplevel@[0-9]+\.configure\('

  atspi wait 'push button:Maximize'
  expect_window "after the $click double click" "$(at 980 660 "$x" "$y") True True 0"
done
! grep -Eq 'xdg_toplevel@[0-9]+\.unset_maximized\(' "$work/seat.log" || fail "a double click asked to restore a window sway never maximised"
echo "PASS: a double click on the top strip asks to maximise, and the program keeps to sway's answer"

# A drag on the right edge resizes through the compositor. Each step waits until sway has shown
# what the program drew at the size it asked for: sway sizes a floating window after each new size
# the program draws, so a step that overtook an older size's drawing would be undone by it.
point_at $((x + 978)) $((y + 300))
press_for resize 'xdg_toplevel@[0-9]+\.resize\(wl_seat@[0-9]+, [0-9]+, 8\)'
for step in 1 2 3; do
  width=$((980 + 20 * step))
  seat move $((x + 978 + 20 * step)) $((y + 300))
  for _ in $(seq 1 200); do drawn "$width" 660 && break; sleep 0.1; done
  drawn "$width" 660 || fail "the program did not draw itself $width x 660 while resized:
$(grep -E 'configure\(|set_window_geometry' "$work/seat.log" | tail -n 6)"
  expect_window "resizing" "$(at "$width" 660 "$x" "$y") True True 0"
done
seat release
expect_window "resized" "$(at 1040 660 "$x" "$y") True True 0"
echo "PASS: a drag on the right edge resizes the window through the compositor"

# sway offers xdg_activation_v1: a second launch with a token sway issued hands it over the bus,
# the first hands it to sway, and sway, which knows the token, focuses the window. The window is
# put out of sight first, on another workspace, so that the focus can only come back this way.
grep -Eq 'wl_registry@[0-9]+\.global\([0-9]+, "xdg_activation_v1"' "$work/seat.log" || fail "sway offers no xdg_activation_v1"
leaves="$(count 'wl_keyboard@[0-9]+\.leave\(')"
swaymsg workspace 2 >/dev/null
await_more "the window kept the keyboard on another workspace" 'wl_keyboard@[0-9]+\.leave\(' "$leaves"
expect_window "on another workspace" "$(at 1040 660 "$x" "$y") False False 0"
seat token
token="${seat_reply#token }"
status=0
XDG_ACTIVATION_TOKEN="$token" WAYLAND_DEBUG=1 timeout -k 10 30 "$program" >"$work/second-sway.out" \
  2>"$work/second-sway.log" || status=$?
((status == 0)) ||
  fail "the second launch on sway exited with $status$(on_its_way_out second-sway): $(cat "$work/second-sway.out")"
for _ in $(seq 1 200); do grep -q "\"$token\"" "$work/activate.out" && break; sleep 0.1; done
grep -A 3 '"activation-token"' "$work/activate.out" | grep "\"$token\"" >/dev/null ||
  fail "sway's token did not come with the request: $(cat "$work/activate.out")"
saw seat "xdg_activation_v1@[0-9]+\\.activate\\(\"$token\", wl_surface@" ||
  fail "the first launch did not hand sway's token to sway"
expect_window "after the activation" "$(at 1040 660 "$x" "$y") True True 0"
# Qt may go on to ask for tokens of its own; the focus must have come before any of those.
awk -v token="\"$token\"" '
  index($0, ".activate(" token ",") { handed = 1; next }
  handed && /wl_keyboard@[0-9]+\.enter\(/ { found = 1; exit }
  handed && /xdg_activation_v1@[0-9]+\.activate\(/ { exit }
  END { exit !found }' "$work/seat.log" || fail "the focus did not come for the token handed over"
echo "PASS: a second launch's token goes to the compositor, which focuses the window"

# Keys come through the compositor's keyboard as well: Ctrl+Q, typed on a virtual keyboard of
# sway's seat, ends the program with 0.
wtype -M ctrl q -m ctrl || fail "wtype could not type"
expect_exit "Ctrl+Q" seat
grep -Eq 'wl_keyboard@[0-9]+\.key\(' "$work/seat.log" || fail "the program heard no key"
echo "PASS: Ctrl+Q from the compositor's keyboard ends the program with 0"

# Opening a notification on sway: the server sends the click's activation token before the action
# (ActivationToken, then ActionInvoked), the program hands the token to sway with the window, and
# sway focuses it, here from under another window. No packaged server sends tokens yet, so one of
# the test's own stands in (../notifications/token_notification_server.py); the token is sway's.
# The notification is the one a start posts for phases that ran out while Kestrow was closed.
# sway 1.7 crashes now and then a little after it has gone back from a workspace it then drops
# (seen at the end of the part above too): so this part runs on a sway of its own, and covers the
# window with another one rather than leaving its workspace.
sway2_dir="$work/sway2"
mkdir -m 700 "$sway2_dir"
if ((EUID == 0)); then chown nobody:nogroup "$sway2_dir"; fi
export SWAYSOCK="$sway2_dir/ipc.sock"
XDG_RUNTIME_DIR="$sway2_dir" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_sway_user[@]}" sway -c "$sway_dir/config" >"$work/sway2.out" 2>&1 &
pids+=("$!")
for _ in $(seq 1 200); do
  [[ "$(sway_output)" == "HEADLESS-1 1280x800+0+0" ]] && break
  sleep 0.1
done
[[ "$(sway_output)" == "HEADLESS-1 1280x800+0+0" ]] || fail "the second sway did not start: $(cat "$work/sway2.out")"
WAYLAND_DISPLAY=""
for socket in "$sway2_dir"/wayland-*; do [[ -S "$socket" ]] && WAYLAND_DISPLAY="$socket"; done
[[ -n "$WAYLAND_DISPLAY" ]] || fail "the second sway made no Wayland socket"
# The helpers read their commands from pipes and say what they did in files: said <file> <pattern>
# waits until the file has a line matching the pattern.
said() {
  for _ in $(seq 1 300); do
    grep -Eq "$2" "$1" && return 0
    sleep 0.1
  done
  return 1
}
mkfifo "$work/notifications.in" "$work/seat2.in"
/usr/bin/python3 "$system_dir/notifications/token_notification_server.py" <"$work/notifications.in" \
  >"$work/notifications.said" 2>"$work/notifications.out" &
pids+=("$!")
exec {notifications_in}>"$work/notifications.in"
said "$work/notifications.said" '^ready$' ||
  fail "the notification server did not start: $(cat "$work/notifications.said" "$work/notifications.out")"
/usr/bin/python3 "$system_dir/wayland/wlr_seat.py" <"$work/seat2.in" >"$work/seat2.said" 2>"$work/seat2.out" &
pids+=("$!")
exec {seat2_in}>"$work/seat2.in"
said "$work/seat2.said" '^ready$' || fail "the second sway's seat did not come: $(cat "$work/seat2.out")"

mkdir -p -m 700 "$XDG_STATE_HOME/Kestrow"
started=$(($(date +%s%6N) - 90000000))
printf '{"version":1,"sessionId":"wayland-open","status":"running","phases":[{"type":"focus","minutes":1},{"type":"breakTime","minutes":5}],"phaseIndex":0,"phaseStartedAt":%s,"endTime":%s,"soundEnabled":false,"notificationsEnabled":true}' \
  "$started" $((started + 60000000)) >"$XDG_STATE_HOME/Kestrow/session.json"
chmod 600 "$XDG_STATE_HOME/Kestrow/session.json"
WAYLAND_DEBUG=1 "$program" 2>"$work/notified.log" &
pid=$!
pids+=("$pid")
said "$work/notifications.said" '^notified ' || fail "the program posted no notification"
expect_window "with the notification posted" "980x660$anywhere True True 0"
# Another window takes the focus: a new one gets it on sway.
weston-flower >"$work/cover.out" 2>&1 &
pids+=("$!")
expect_window "under another window" "980x660$anywhere False True 0"
echo token >&"$seat2_in"
said "$work/seat2.said" '^token ' || fail "the second sway gave no token: $(cat "$work/seat2.said" "$work/seat2.out")"
token="$(sed -n 's/^token //p' "$work/seat2.said")"
echo "open $token" >&"$notifications_in"
said "$work/notifications.said" '^opened ' || fail "the notification server did not open it"
expect_window "after the notification was opened" "980x660$anywhere True True 0"
grep -Eq "xdg_activation_v1@[0-9]+\\.activate\\(\"$token\", wl_surface@" "$work/notified.log" ||
  fail "the program did not hand the notification's token to sway"
echo "PASS: opening a notification hands its token to sway, which focuses the window"
kill "$pid"
expect_exit "SIGTERM" notified
