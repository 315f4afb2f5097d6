#!/usr/bin/env bash
# Measures how soon the bell is heard after the tick that ends a phase, over 20 phase changes:
# starts the test command's PulseAudio server with its null sink, then runs bell_delay_bench
# (tools/bench/bell_delay.cpp, built with the tests). Prints each delay, the median and the worst.
#
# Usage: tools/bench/bell_delay.sh   (after ./test.sh or a build of the tests)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
service_pids=()
service_dirs=()
stop_services() {
  local pid
  for pid in "${service_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${service_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_services EXIT
# shellcheck source=/dev/null
source "$root/tests/system/services/30-pulseaudio.sh"
"$build/tests/system/bell_delay_bench"
