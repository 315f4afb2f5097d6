#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Starts what the system tests need
# (an X server) and stops it again by its process id.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
"$root/tools/setup.sh" "$@"

# A private X server on the first free display number.
display=90
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
Xvfb ":$display" -noreset -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [[ -e "/tmp/.X11-unix/X$display" ]] && break
  sleep 0.05
done
export KESTROW_TEST_DISPLAY=":$display"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${KESTROW_TEST_LABELS:+-L "$KESTROW_TEST_LABELS"}
