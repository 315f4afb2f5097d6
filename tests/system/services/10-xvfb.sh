# Sourced by test.sh: a private X server on the first free display, named in KESTROW_TEST_DISPLAY.

# start_xvfb <first display> <screen size>: an X server on the first free display from the given
# one on, in xvfb_display once it accepts connections.
start_xvfb() {
  local display="$1"
  while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
  Xvfb ":$display" -noreset -nolisten tcp -screen 0 "$2" >/dev/null 2>&1 &
  service_pids+=("$!")
  for _ in $(seq 1 100); do
    [[ -e "/tmp/.X11-unix/X$display" ]] && break
    sleep 0.05
  done
  xvfb_display=":$display"
}

start_xvfb 90 1280x800x24
export KESTROW_TEST_DISPLAY="$xvfb_display"
