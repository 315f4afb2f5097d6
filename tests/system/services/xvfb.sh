# shellcheck shell=bash
# start_xvfb <first display> <screen size>: an X server on the first free display from the given
# one on, in xvfb_display once it accepts connections.
# Another test run starting at the same moment may find the same display free: Xvfb takes the
# display itself as it binds the display's socket, and writes its number to -displayfd only once it
# accepts connections, so one that lost the race exits, the next display is tried, and no two runs
# share a server.
start_xvfb() {
  local display="$1" ready pid
  ready="$(mktemp)"
  while :; do
    while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
    : >"$ready"
    Xvfb ":$display" -noreset -nolisten tcp -screen 0 "$2" -displayfd 3 3>"$ready" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
      [[ -s "$ready" ]] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.05
    done
    if [[ -s "$ready" ]]; then break; fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    display=$((display + 1))
    if ((display > $1 + 100)); then
      echo "start_xvfb: no X server would start on displays $1 to $display" >&2
      break
    fi
  done
  rm -f "$ready"
  service_pids+=("$pid")
  # shellcheck disable=SC2034  # read by the caller
  xvfb_display=":$display"
}
