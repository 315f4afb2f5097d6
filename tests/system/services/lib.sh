# shellcheck shell=bash
# Sourced by the scripts that need the system tests' services (test.sh and the benchmarks).
#
# start_services [script ...]: sources each named script from this folder (all of NN-*.sh when none
# is named); each starts one thing and records its process id in service_pids and any folder of
# its own outside the build folder in service_dirs. Everything is stopped again, by process id,
# when the calling shell exits. Needs $root (the checkout) and may use $build.
service_pids=()
service_dirs=()
stop_services() {
  local pid
  for pid in "${service_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${service_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if ((${#service_dirs[@]} > 0)); then rm -rf "${service_dirs[@]}"; fi
}
start_services() {
  trap stop_services EXIT
  local services=("$@") service
  if ((${#services[@]} == 0)); then
    for service in "$root"/tests/system/services/[0-9][0-9]-*.sh; do services+=("$(basename "$service")"); done
  fi
  for service in "${services[@]}"; do
    # shellcheck source=/dev/null
    source "$root/tests/system/services/$service"
  done
}
