#!/usr/bin/env bash
# Installs the Debian packages Kestrow needs when any is missing, then configures and builds it
# incrementally in build/. Shared by run.sh and test.sh.
#
# usage: tools/setup.sh [--target TARGET] [configure arguments...]
#   --target builds that one target (and what it needs) instead of all of them: run.sh builds only
#   the program, `kestrow`, so that a first run does not wait for every test and benchmark.
#   The other arguments go to the configure step.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target=()
if [[ "${1:-}" == --target ]]; then
  [[ -n "${2:-}" ]] || { echo "setup.sh: '--target' needs a target's name" >&2; exit 2; }
  target=(--target "$2")
  shift 2
fi
mapfile -t packages < <(grep -v '^\s*#' "$root/tools/packages.txt" | grep -v '^\s*$')

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${KESTROW_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" "${target[@]}"
