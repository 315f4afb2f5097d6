#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Starts what the system tests need
# (each script in tests/system/services/ starts one thing and records its process id, and any
# folder of its own outside the build folder) and stops all of it again by process id.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
"$root/tools/setup.sh" "$@"

service_pids=()
service_dirs=()
stop_services() {
  local pid
  for pid in "${service_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${service_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if ((${#service_dirs[@]} > 0)); then rm -rf "${service_dirs[@]}"; fi
}
trap stop_services EXIT
for service in "$root"/tests/system/services/*.sh; do
  # shellcheck source=/dev/null
  source "$service"
done

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${KESTROW_TEST_LABELS:+-L "$KESTROW_TEST_LABELS"}
