#!/usr/bin/env bash
# Times bringing a ten-year history of the second version forward in place, and prints the file's
# size before and after (tools/bench/history_step.cpp, built with the tests).
# Usage: tools/bench/history_step.sh [folder]   (after ./test.sh or a build of the tests; the files
# are made in a scratch folder, or in `folder` and kept there)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
"$build/tests/system/history_step_bench" "$@"
