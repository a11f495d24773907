#!/usr/bin/env bash
# Makes the Debian package python3-growth (the growth package for Debian's
# Python 3.11 and the growth-plot command) from the Release tree that
# scripts/package.sh builds with Debian's build flags, and makes that tree
# first when it lacks the package. Its Depends: the shared libraries the
# engine links, as dpkg-shlibdeps finds them, the Python it is built for and
# the Python packages it imports; what it imports only for figures, bars
# and clusters is recommended or suggested. Reproducible as package.sh: the
# files' times are the last commit's. The last line printed is the
# package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package
module=$(ls "$dir"/python/growth/_growth.*.so 2>/dev/null || true)
if [ -z "$module" ]; then
  ./scripts/package.sh >/dev/null
  module=$(ls "$dir"/python/growth/_growth.*.so)
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date -u -d "$(sed -n '1s/.*(\(.*\))$/\1/p' NEWS)" +%s)
fi
# dpkg-deb dates the archive's members by it too.
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(growth VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
root=$dir/python3-growth
rm -rf "$root"
python_dir=$root/usr/lib/python3/dist-packages/growth
doc_dir=$root/usr/share/doc/python3-growth
install -d "$python_dir" "$root/usr/bin" "$root/usr/share/man/man1" "$doc_dir" "$root/DEBIAN"
install -m 644 python/growth/*.py python/growth/py.typed "$python_dir/"
# Stripped as Debian strips shared objects.
install -m 644 "$module" "$python_dir/"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$python_dir/$(basename "$module")"
cat >"$root/usr/bin/growth-plot" <<'PROGRAM'
#!/usr/bin/python3
import sys

from growth.plot import main

sys.exit(main())
PROGRAM
chmod 755 "$root/usr/bin/growth-plot"
install -m 644 "$dir/python/growth-plot.1.gz" "$root/usr/share/man/man1/"
install -m 644 packaging/debian/copyright "$dir/packaging/changelog.gz" "$doc_dir/"
install -D -m 644 packaging/python/lintian-overrides "$root/usr/share/lintian/overrides/python3-growth"

shlibs=$(mktemp -d)
trap 'rm -rf "$shlibs"' EXIT
mkdir -p "$shlibs/debian"
printf 'Source: growth\n\nPackage: python3-growth\nArchitecture: any\n' >"$shlibs/debian/control"
libraries=$(cd "$shlibs" && dpkg-shlibdeps -O "$OLDPWD/$python_dir/$(basename "$module")" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$libraries" ] || { echo "package-python: no Depends found for the engine" >&2; exit 1; }
python=$(/usr/bin/python3 -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
next=$(/usr/bin/python3 -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1] + 1}")')
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: python3-growth
Source: growth
Version: $version
Architecture: $arch
Maintainer: growth maintainers <maintainers@increasingreturns.org>
Installed-Size: $size
Depends: $libraries, python3 (>= $python~), python3 (<< $next), python3-numpy, python3-pandas
Recommends: python3-matplotlib, python3-pil, python3-tqdm
Suggests: python3-distributed
Section: python
Priority: optional
Description: growth with increasing returns on a grid of cells, in Python
 Every cell of a grid holds a real state; at every step each state becomes
 the state divided by the mean of all states, raised to the power alpha.
 This package runs the model on the engine of the growth program and of
 growth-batch, with the same numbers, bit for bit: one run with its states
 as NumPy arrays and its measures as a pandas DataFrame, sweeps over alpha,
 grid sizes and seeds on this machine's threads or on a Dask cluster, and
 figures with Matplotlib.
 .
 growth-plot draws the figures of a growth-batch output folder as PNG and
 SVG.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
package="$dir/python3-growth_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
realpath "$package"
