#!/usr/bin/env bash
# Installs what is missing, builds the program alone (./test.sh builds the tests and benchmarks
# too) and opens Kestrow, handing it this script's arguments (`./run.sh status --follow`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/setup.sh" --target kestrow
exec "${KESTROW_BUILD_DIR:-$root/build}/src/kestrow" "$@"
