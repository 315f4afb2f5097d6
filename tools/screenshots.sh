#!/usr/bin/env bash
# Screenshots of Kestrow's screens at a given scale, for looking at by eye: the setup panel, a
# running session, the settings page, the preferences page (both its parts) and the history page
# (empty, then with two weeks of made-up use from tools/seed_history.py), each cut to the window.
# Runs on an X server, session bus and config folder of its own; drives the program with its
# keyboard shortcuts (and one click, for the preferences' second part).
# With "bell" as a third argument it also sets one-minute phases, lets the first one run out and
# shows the bell ringing (a minute more).
# Usage: tools/screenshots.sh [scale factor, default 2] [output folder, default /tmp/kestrow-shots] [bell]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
scale="${1:-2}"
out="${2:-/tmp/kestrow-shots}"
"$root/tools/setup.sh" >/dev/null

# shellcheck source=../tests/system/services/lib.sh
source "$root/tests/system/services/lib.sh"
work="$(mktemp -d)"
service_dirs+=("$work")
# A sound server of its own, for the bell; it keeps its files in the scratch folder.
build="$work" start_services 30-pulseaudio.sh

display=80
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
# Room for the 980 x 660 window at the scale, centred.
width=$(awk -v s="$scale" 'BEGIN { printf "%d", 980 * s + 200 }')
height=$(awk -v s="$scale" 'BEGIN { printf "%d", 660 * s + 200 }')
Xvfb ":$display" -noreset -nolisten tcp -screen 0 "${width}x${height}x24" >/dev/null 2>&1 &
service_pids+=("$!")
for _ in $(seq 1 100); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.05; done
export DISPLAY=":$display" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [[ "${3:-}" == bell ]]; then
  mkdir -p "$XDG_CONFIG_HOME/Kestrow"
  printf '[General]\napp_settings="{\\"focusDurationMinutes\\":1,\\"breakDurationMinutes\\":1,\\"soundEnabled\\":true,\\"notificationsEnabled\\":true}"\n' \
    >"$XDG_CONFIG_HOME/Kestrow/Kestrow.conf"
fi
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/address" 2>/dev/null &
service_pids+=("$!")
for _ in $(seq 1 100); do [[ -s "$work/address" ]] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/address")"

# start_kestrow: the program at the scale, its window in $window.
start_kestrow() {
  QT_SCALE_FACTOR="$scale" "$build/src/kestrow" 2>>"$work/kestrow.log" &
  pid=$!
  service_pids+=("$pid")
  window=""
  for _ in $(seq 1 200); do
    window="$(xdotool search --onlyvisible --pid "$pid" --name '^Kestrow$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.05
  done
  [[ -n "$window" ]] || { echo "Kestrow showed no window: $(cat "$work/kestrow.log")" >&2; exit 1; }
}
start_kestrow

mkdir -p "$out"
shot() {
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1"
  echo "$out/$1"
}
xdotool mousemove 0 0
shot "home-x$scale.png"
xdotool key Return
started=$SECONDS
shot "running-x$scale.png"
xdotool key ctrl+comma
shot "settings-x$scale.png"
# The preferences, from the settings page's title bar: Tab from the back control to its entry.
xdotool key shift+Tab Tab Tab Return
shot "preferences-x$scale.png"
# Its second part, time away and notifications: the title bar's last chip, near the window's
# right edge at the default size; the pointer goes back to the corner after the click.
xdotool mousemove --window "$window" "$(awk -v s="$scale" 'BEGIN { printf "%d", 880 * s }')" \
  "$(awk -v s="$scale" 'BEGIN { printf "%d", 60 * s }')" click 1 mousemove 0 0
shot "preferences-away-x$scale.png"
# The history while nothing has ended yet.
xdotool key Escape Escape ctrl+h
shot "history-empty-x$scale.png"
xdotool key Escape
if [[ "${3:-}" == bell ]]; then
  # The first focus minute runs out; the bell rings for 15 s after it.
  sleep $((62 - (SECONDS - started)))
  shot "bell-x$scale.png"
fi

# The history with two weeks of made-up use in it: Kestrow made the file when it opened the
# history; it is filled while Kestrow is closed, and shown once it is back.
xdotool key ctrl+q
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
"$root/tools/seed_history.py" "$XDG_DATA_HOME/Kestrow/history.sqlite" >/dev/null
start_kestrow
xdotool mousemove 0 0 key ctrl+h
shot "history-x$scale.png"
