#!/usr/bin/env bash
# Runs tests again and again with every core busy, to show that they do not flake under load.
#
# usage: tools/stress_tests.sh RUNS [ctest arguments...]
#   e.g. tools/stress_tests.sh 10 -L system
#        tools/stress_tests.sh 30 -R '^system\.wayland$'
#
# One busy loop per core this process may run on (taskset narrows that), the services ./test.sh
# starts, then ctest runs each chosen test RUNS times in a row, stopping a test at its first
# failure. Builds nothing: run ./test.sh (or tools/setup.sh) first. KESTROW_BUILD_DIR picks the
# build folder as in ./test.sh; KESTROW_STRESS_JOBS how many tests run at once (the cores by
# default, as in ./test.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTROW_BUILD_DIR:-$root/build}"
runs="${1:?usage: tools/stress_tests.sh RUNS [ctest arguments...]}"
shift
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "stress_tests.sh: RUNS must be a whole number above 0" >&2; exit 2; }
[[ -f "$build/CTestTestfile.cmake" ]] || { echo "stress_tests.sh: no build in $build; run ./test.sh first" >&2; exit 2; }

# shellcheck source=tests/system/services/lib.sh
source "$root/tests/system/services/lib.sh"
start_services

# The busy loops are recorded with the services, so that they stop with them however this ends.
mapfile -t cores < <(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }')
for core in "${cores[@]}"; do
  taskset -c "$core" sh -c 'while :; do :; done' &
  service_pids+=("$!")
done
echo "stress_tests.sh: ${#cores[@]} busy loops on cores ${cores[*]}; each test up to $runs runs"

started=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "${KESTROW_STRESS_JOBS:-$(nproc)}" \
  --repeat "until-fail:$runs" "$@" || status=$?
echo "stress_tests.sh: $((SECONDS - started)) s"
exit "$status"
