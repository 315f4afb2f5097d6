#!/usr/bin/env bash
# Measures how long reading the settings entry takes at start-up, for entries from ordinary to far
# too large (tools/bench/settings_read.cpp, built with the tests).
# Usage: tools/bench/settings_read.sh   (after ./test.sh or a build of the tests)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen "$build/tests/system/settings_read_bench"
