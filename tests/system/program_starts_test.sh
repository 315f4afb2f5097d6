#!/usr/bin/env bash
# The real program: without a display it refuses in one line; on a display it opens a window
# titled "Kestrow", and at rest it has not loaded the sound libraries, which wait for a session.
set -euo pipefail
program="$1"

# No display at all: a non-zero exit and exactly one line on stderr.
set +e
message="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1 >/dev/null)"
status=$?
set -e
if [[ $status -eq 0 ]]; then echo "FAIL: started without a display"; exit 1; fi
if [[ $(printf '%s\n' "$message" | wc -l) -ne 1 || "$message" != *display* ]]; then
  echo "FAIL: expected one line about the display, got: $message"; exit 1
fi

: "${KESTROW_TEST_DISPLAY:?the test command starts an X server and names it in KESTROW_TEST_DISPLAY}"
export DISPLAY="$KESTROW_TEST_DISPLAY"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_STATE_HOME="$XDG_CONFIG_HOME/state" XDG_DATA_HOME="$XDG_CONFIG_HOME/data"
# A bus with no Kestrow on it: a Kestrow already running in the caller's session would otherwise
# be raised instead, and this launch would leave without a window.
export DBUS_SESSION_BUS_ADDRESS="${KESTROW_TEST_EMPTY_DBUS_ADDRESS:?the test command starts an empty session bus}"
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT

for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Kestrow"'; then
    echo "PASS: window \"Kestrow\" is mapped"
    # Past the moments start-up does anything later on its own (the history opens at 0.3 s).
    sleep 2
    if grep -E 'libpulse|libmpg123' "/proc/$pid/maps"; then
      echo "FAIL: the sound libraries are loaded before any session"; exit 1
    fi
    echo "PASS: no sound library is loaded at rest"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then echo "FAIL: the program exited"; exit 1; fi
  sleep 0.1
done
echo "FAIL: no window titled \"Kestrow\" within 10 s"
exit 1
