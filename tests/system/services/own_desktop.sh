# shellcheck shell=bash
# Sourced by the system tests that run the program on a desktop of their own: a work folder, an X
# server, a session bus and XDG folders that nothing beside the test shares, so no other test's
# windows or names are in the way, and everything stopped again however the test ends.
#
# After sourcing: $work is a fresh folder, removed at exit; every process id added to pids is
# stopped at exit (own_desktop_stop stops them earlier, for a test that starts a desktop per case).

# shellcheck source=tests/system/services/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

work="$(mktemp -d)"
pids=()
# Stops the processes the other way round from how they started (the program before the panel
# or server it talks to, the X server and the bus last), so that none of them is left on a
# desktop that has gone under it; one that has not ended 5 s after it was asked is killed.
own_desktop_stop() {
  local i pid _
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[i]}"
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
trap 'own_desktop_stop; rm -rf "$work"' EXIT

# own_display <first display> [screen size]: an X server on the first free display from the given
# one on (taken so that a test starting at the same moment cannot end up on the same one), as
# DISPLAY; the program then runs on X11 whatever the calling shell had.
own_display() {
  service_pids=()
  start_xvfb "$1" "${2:-1280x800x24}"
  pids+=("${service_pids[@]}")
  export DISPLAY="$xvfb_display"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# own_bus <bus configuration> [folder]: a session bus, as DBUS_SESSION_BUS_ADDRESS, and the XDG
# folders below the given folder ($work by default): config, state, data, cache and a private
# runtime folder.
own_bus() {
  local folder="${2:-$work}" _
  mkdir -p "$folder"
  dbus-daemon --config-file="$1" --nofork --nopidfile --print-address=1 >"$folder/bus-address" 2>/dev/null &
  pids+=("$!")
  for _ in $(seq 1 200); do [[ -s "$folder/bus-address" ]] && break; sleep 0.05; done
  if [[ ! -s "$folder/bus-address" ]]; then
    echo "own_bus: the session bus did not start" >&2
    return 1
  fi
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$folder/bus-address")"
  export DBUS_SESSION_BUS_ADDRESS
  export XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state" XDG_DATA_HOME="$folder/data"
  export XDG_CACHE_HOME="$folder/cache" XDG_RUNTIME_DIR="$folder/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
