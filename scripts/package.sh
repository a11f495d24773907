#!/usr/bin/env bash
# Builds a Release tree with Debian's build flags (hardening on) and makes
# the Debian package from the install rules with CPack. The package is
# reproducible: its times are those of the last commit (SOURCE_DATE_EPOCH,
# unless the caller sets it), and the build's paths are mapped away, so the
# same commit packs to the same bytes from any folder at any time.
# With --arm64, the package for Linux on ARM64, cross-built against the
# arm64 libraries of scripts/arm64-sysroot.sh; its Depends come from those
# libraries' own shlibs files, as dpkg-shlibdeps reads them.
# The last line printed is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=amd64
if [ "${1:-}" = --arm64 ]; then
  arch=arm64
  shift
fi
./scripts/install-deps.sh package
dir=build-package
cross=()
if [ "$arch" = arm64 ]; then
  ./scripts/install-deps.sh arm64
  dir=build-package-arm64
  sysroot=$(./scripts/arm64-sysroot.sh | tail -n 1)
  cross=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake "-DGROWTH_ARM64_SYSROOT=$sysroot")
  export DEB_HOST_ARCH=arm64
fi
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
# Stack-clash and control-flow protection (branch protection on ARM64),
# which newer dpkg turns on itself.
if [ "$arch" = arm64 ]; then
  export DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -mbranch-protection=standard"
else
  export DEB_CXXFLAGS_MAINT_APPEND="-fstack-clash-protection -fcf-protection"
fi
flag() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$dir" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=$(flag CPPFLAGS) $(flag CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flag LDFLAGS)" "-DCMAKE_SHARED_LINKER_FLAGS=$(flag LDFLAGS)" "-DCMAKE_MODULE_LINKER_FLAGS=$(flag LDFLAGS)" \
  "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
if [ "$arch" = arm64 ]; then
  # dpkg-shlibdeps with the arm64 libraries' shlibs as the local ones: no
  # dpkg database of arm64 packages is needed.
  shlibs=$(mktemp -d)
  mkdir -p "$shlibs/debian"
  cp "$sysroot/.shlibs" "$shlibs/debian/shlibs.local"
  printf 'Source: growth\n\nPackage: growth\nArchitecture: arm64\n' >"$shlibs/debian/control"
  depends=$(cd "$shlibs" && dpkg-shlibdeps -O -l"$sysroot/usr/lib/aarch64-linux-gnu" -l"$sysroot/lib/aarch64-linux-gnu" \
    "$OLDPWD/$dir/app/growth" "$OLDPWD/$dir/batch/growth-batch" 2>"$shlibs/warnings" | sed -n 's/^shlibs:Depends=//p')
  rm -rf "$shlibs"
  [ -n "$depends" ] || { echo "package: no Depends found for the ARM64 program" >&2; exit 1; }
  cmake -S . -B "$dir" "-DGROWTH_PACKAGE_DEPENDS=$depends" >/dev/null
fi
if ! (cd "$dir" && cpack -G DEB) >"$dir/cpack.log" 2>&1; then
  cat "$dir/cpack.log" >&2
  exit 1
fi
package=$(ls "$dir"/*.deb)
echo "$(realpath "$package")"
