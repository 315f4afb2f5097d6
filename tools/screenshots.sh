#!/usr/bin/env bash
# Screenshots of Kestrow's screens at a given scale, for looking at by eye: the setup panel, a
# running session and the settings page, each cut to the window. Runs on an X server, session bus
# and config folder of its own; drives the program with its keyboard shortcuts.
# Usage: tools/screenshots.sh [scale factor, default 2] [output folder, default /tmp/kestrow-shots]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
scale="${1:-2}"
out="${2:-/tmp/kestrow-shots}"
"$root/tools/setup.sh" >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=80
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
# Room for the 980 x 660 window at the scale, centred.
width=$(awk -v s="$scale" 'BEGIN { printf "%d", 980 * s + 200 }')
height=$(awk -v s="$scale" 'BEGIN { printf "%d", 660 * s + 200 }')
Xvfb ":$display" -noreset -nolisten tcp -screen 0 "${width}x${height}x24" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 1 100); do [[ -e "/tmp/.X11-unix/X$display" ]] && break; sleep 0.05; done
export DISPLAY=":$display" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/address" 2>/dev/null &
pids+=("$!")
for _ in $(seq 1 100); do [[ -s "$work/address" ]] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$work/address")"

QT_SCALE_FACTOR="$scale" "$build/src/kestrow" 2>"$work/kestrow.log" &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 1 200); do
  window="$(xdotool search --onlyvisible --pid "$pid" --name '^Kestrow$' 2>/dev/null | head -n 1 || true)"
  [[ -n "$window" ]] && break
  sleep 0.05
done
[[ -n "$window" ]] || { echo "Kestrow showed no window: $(cat "$work/kestrow.log")" >&2; exit 1; }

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
shot "running-x$scale.png"
xdotool key ctrl+comma
shot "settings-x$scale.png"
