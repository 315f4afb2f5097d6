#!/usr/bin/env bash
# Times the history on ten years of use: opening the file, reading what the page shows, the export,
# and saving one phase; prints the file's size (tools/bench/history.cpp, built with the tests).
# Usage: tools/bench/history.sh [folder]   (after ./test.sh or a build of the tests; the file is
# made in a scratch folder, or in `folder` and kept there)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
# The page is drawn off screen when there is no display to draw on.
[[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] || export QT_QPA_PLATFORM=offscreen
"$build/tests/system/history_bench" "$@"
