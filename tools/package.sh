#!/usr/bin/env bash
# Builds the Debian package of Kestrow: a Release build without the tests in build-package/, then
# CPack. Prints the path of the .deb on standard output (the build talks on standard error).
# Install it with `sudo apt install ./build-package/kestrow_*.deb`.
#
# Needs the build packages of tools/packages.txt, among them dpkg-dev (dpkg-shlibdeps works out
# the library dependencies) and file. Usage: tools/package.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-package}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROW_BUILD_TESTS=OFF >&2
cmake --build "$build" >&2
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
  cat "$build/cpack.log" >&2
  exit 1
fi

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
package="$build/kestrow_${version}_$(dpkg --print-architecture).deb"
[[ -f "$package" ]] || { echo "package.sh: cpack made no $package" >&2; exit 1; }
echo "$package"
