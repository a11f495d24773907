#!/usr/bin/env bash
# Builds a Release tree and makes the Debian package from the install rules
# with CPack. The last line printed is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh package
dir=build-package
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/*.deb
if ! (cd "$dir" && cpack -G DEB) >"$dir/cpack.log" 2>&1; then
  cat "$dir/cpack.log" >&2
  exit 1
fi
package=$(ls "$dir"/*.deb)
echo "$(realpath "$package")"
