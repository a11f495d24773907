#!/usr/bin/env bash
# Builds a Release tree with Debian's build flags (hardening on) and makes
# the Debian package from the install rules with CPack. The package is
# reproducible: its times are those of the last commit (SOURCE_DATE_EPOCH,
# unless the caller sets it), and the build's paths are mapped away, so the
# same commit packs to the same bytes from any folder at any time.
# The last line printed is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh package
dir=build-package
# Always a fresh tree: what an earlier build generated under other settings
# (the resource compiler's file times, say) must not reach the package.
rm -rf "$dir"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    # Outside a checkout: the release day that heads NEWS.
    SOURCE_DATE_EPOCH=$(date -u -d "$(sed -n '1s/.*(\(.*\))$/\1/p' NEWS)" +%s)
  fi
fi
export SOURCE_DATE_EPOCH

# dpkg-buildflags maps the current folder to "." in debug information and
# file names (its fixfilepath feature), so it runs from the source root.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Stack-clash and control-flow protection, which newer dpkg turns on itself.
export DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -fcf-protection"
flag() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=$(flag CPPFLAGS) $(flag CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flag LDFLAGS)" "-DCMAKE_SHARED_LINKER_FLAGS=$(flag LDFLAGS)" \
  "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
if ! (cd "$dir" && cpack -G DEB) >"$dir/cpack.log" 2>&1; then
  cat "$dir/cpack.log" >&2
  exit 1
fi
package=$(ls "$dir"/*.deb)
echo "$(realpath "$package")"
