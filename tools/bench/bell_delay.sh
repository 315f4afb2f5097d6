#!/usr/bin/env bash
# Measures how soon the bell is heard after the tick that ends a phase, over 20 phase changes:
# starts the test command's PulseAudio server with its null sink, then runs bell_delay_bench
# (tools/bench/bell_delay.cpp, built with the tests). Prints each delay, the median and the worst.
#
# Usage: tools/bench/bell_delay.sh   (after ./test.sh or a build of the tests)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
# shellcheck source=../../tests/system/services/lib.sh
source "$root/tests/system/services/lib.sh"
start_services 30-pulseaudio.sh
"$build/tests/system/bell_delay_bench"
