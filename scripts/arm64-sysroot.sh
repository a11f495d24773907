#!/usr/bin/env bash
# Makes a folder with Debian's arm64 libraries and headers that the ARM64
# build compiles against and runs on under qemu-aarch64, without installing
# anything for arm64 on this machine: apt with a private configuration (its
# own architecture, lists, status and cache) downloads the packages and
# their dependencies from the archive this machine uses, and dpkg -x unpacks
# them. The C library's headers and start files are the cross compiler's
# own (the same glibc): the folder holds no libc6-dev, whose headers would
# mix with them. Prints the folder last. Kept between runs; SYSROOT sets where
# (default ~/.cache/growth/arm64-sysroot), and a changed package list makes
# it again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/growth/arm64-sysroot}
packages=(
  qt6-base-dev libqt6widgets6 libqt6gui6 libqt6dbus6 qt6-qpa-plugins qt6-wayland adwaita-qt6 libgl-dev
  libgtest-dev libgmock-dev libmpfr-dev libgmp-dev
  zlib1g-dev libcli11-dev nlohmann-json3-dev
  libstdc++6
  fonts-dejavu-core fonts-wine fontconfig-config
)
stamp="$root/.packages"
wanted=$(printf '%s\n' "layout 3" "${packages[@]}")
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  echo "$root"
  exit 0
fi

apt_dir="$root.apt"
rm -rf "$root" "$apt_dir"
mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,etc/apt.conf.d,etc/preferences.d,debs} "$root"
: >"$apt_dir/status"
# The machine's own sources, for arm64.
sources=$(mktemp)
trap 'rm -f "$sources"' EXIT
{
  [ -f /etc/apt/sources.list ] && grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb \(\[[^]]*\] \)\?/deb [arch=arm64] /'
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: only Debian's own archives, for arm64.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /URIs: *https?:\/\/(deb|security)\.debian\.org/' "$file" | sed '/^Architectures:/d; /^Signed-By:/d; /^#/d'
    echo
  done
} >"$sources"
mkdir -p "$apt_dir/etc/sources.list.d"
grep -q . "$sources" || { echo "arm64-sysroot: no Debian sources found in /etc/apt" >&2; exit 1; }
if grep -q '^Types:' "$sources"; then
  sed 's/^Types:/Architectures: arm64\nTypes:/' "$sources" >"$apt_dir/etc/sources.list.d/debian.sources"
else
  cp "$sources" "$apt_dir/etc/sources.list.d/debian.list"
fi
cat >"$apt_dir/apt.conf" <<EOF
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir/cache";
Dir::Etc "$apt_dir/etc";
Dir::Etc::SourceList "$apt_dir/etc/sources.list";
Dir::Etc::SourceParts "$apt_dir/etc/sources.list.d";
Dir::Etc::Parts "$apt_dir/etc/apt.conf.d";
Dir::Etc::PreferencesParts "$apt_dir/etc/preferences.d";
Dir::Etc::TrustedParts "/etc/apt/trusted.gpg.d";
Dir::Etc::Trusted "/etc/apt/trusted.gpg";
Acquire::Languages "none";
APT::Sandbox::User "root";
EOF
export APT_CONFIG="$apt_dir/apt.conf"
echo "arm64-sysroot: reading the archive's arm64 lists" >&2
apt-get update -q >/dev/null
# Every package the wanted ones need, recursively, without recommendations;
# virtual names (in angle brackets) are provided by real ones in the list.
# The C library's development files stay out: the cross compiler brings its
# own, and the arm64 ones in the folder's include directory would shadow them.
mapfile -t closure < <(
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
    "${packages[@]}" | grep -v '^ ' | grep -v '^<' | sort -u |
    grep -vxE 'libc6-dev|linux-libc-dev|libcrypt-dev|libnsl-dev|libtirpc-dev|rpcsvc-proto'
)
echo "arm64-sysroot: downloading ${#closure[@]} packages" >&2
(cd "$apt_dir/debs" && apt-get download -q "${closure[@]}" >/dev/null)
# Each library package's shlibs file too: what a program linking it must
# depend on (scripts/package.sh hands them to dpkg-shlibdeps).
: >"$root/.shlibs"
for deb in "$apt_dir"/debs/*.deb; do
  dpkg-deb -x "$deb" "$root"
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs 2>/dev/null >>"$root/.shlibs" || true
done
# One /lib, as an installed system has it (merged /usr), and symbolic links
# that point into the folder rather than at this machine's own files.
for top in lib bin sbin; do
  if [ -d "$root/$top" ] && [ ! -L "$root/$top" ]; then
    mkdir -p "$root/usr/$top"
    cp -a "$root/$top/." "$root/usr/$top/"
    rm -rf "${root:?}/$top"
  fi
  ln -sfn "usr/$top" "$root/$top"
done
find "$root" -type l -lname '/*' | while read -r link; do
  target=$(readlink "$link")
  ln -sfn "$root$target" "$link"
done
# What fontconfig-config's installation script links by default (dpkg -x
# runs no such script): slight hinting and no bitmap fonts, as on this
# machine, so that text measures the same under qemu.
for conf in 10-hinting-slight.conf 70-no-bitmaps.conf; do
  ln -sfn "../../../usr/share/fontconfig/conf.avail/$conf" "$root/etc/fonts/conf.d/$conf"
done
rm -rf "$apt_dir/debs" "$apt_dir/cache"
for needed in usr/lib/aarch64-linux-gnu/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake usr/lib/aarch64-linux-gnu/libgtest.a \
  usr/lib/aarch64-linux-gnu/libc.so.6 lib/ld-linux-aarch64.so.1; do
  [ -e "$root/$needed" ] || { echo "arm64-sysroot: $needed is missing after unpacking" >&2; exit 1; }
done
echo "$wanted" >"$stamp"
echo "$root"
