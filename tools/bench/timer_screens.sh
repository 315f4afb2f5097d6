#!/usr/bin/env bash
# Measures Kestrow beside a bare Qt window in one run under Xvfb: start-up to the mapped window,
# memory, the setup panel at rest, and a running session (ring, glow and ticks).
# Usage: tools/bench/timer_screens.sh [seconds per window, default 30]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
seconds="${1:-30}"
measure="${KESTROW_MEASURE:-$root/../shared/bench/measure.sh}"
"$root/tools/setup.sh" >/dev/null
cmake --build "$build" --target bench_bare_window >/dev/null

echo "== bare Qt window"
"$measure" -n 5 --idle "$seconds" --name bare_qt -- "$build/tools/bench/bench_bare_window"
echo "== Kestrow, setup panel at rest"
"$measure" -n 5 --idle "$seconds" --name kestrow_idle -- "$build/src/kestrow"
# The start button sits at the centre of the setup card, 474 px below the window's top edge.
echo "== Kestrow, a running session"
"$measure" -n 1 --idle 5 --run "$seconds" --name kestrow_running \
  --start 'xdotool mousemove --window $APP_WIN 490 474 click 1' \
  --shot /tmp/kestrow-running.png -- "$build/src/kestrow"
