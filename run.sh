#!/usr/bin/env bash
# Installs what is missing, builds, and opens Kestrow.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/setup.sh"
exec "${KESTROW_BUILD_DIR:-$root/build}/src/kestrow" "$@"
