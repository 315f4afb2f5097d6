#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Starts what the system tests need
# (tests/system/services/) and stops all of it again when done.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
started=$SECONDS
"$root/tools/setup.sh" "$@"
echo "test.sh: set-up and build took $((SECONDS - started)) s"

# shellcheck source=tests/system/services/lib.sh
source "$root/tests/system/services/lib.sh"
start_services

started=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${KESTROW_TEST_LABELS:+-L "$KESTROW_TEST_LABELS"} || status=$?
echo "test.sh: the tests took $((SECONDS - started)) s"
exit "$status"
