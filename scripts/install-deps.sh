#!/usr/bin/env bash
# Installs, on Debian 12, whatever the machine does not have yet of one of
# these groups:
#   run      building and running the program (the default of run.sh)
#   package  the above, and making and checking the Debian package
#   windows  cross-building the Windows program, its installer and its tests
#            (mingw-w64, Wine, NSIS)
#   arm64    cross-building for Linux on ARM64 and running it under qemu (the
#            arm64 libraries themselves go to a folder: scripts/arm64-sysroot.sh)
#   web      building the page for the browser (emscripten)
#   web-test the above, and testing the page in node and headless Chromium
#   test     all of the above, and every test, fuzzer and benchmark, the
#            NumPy sweep the batch tool is measured beside (the default)
# Non-interactive: safe to run from CI without a terminal, as root or through
# sudo. Packages already installed are left alone, and nothing is fetched when
# everything is there.
set -euo pipefail

group=${1:-test}
run_packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev
  fonts-dejavu-core fonts-wine
  libcli11-dev nlohmann-json3-dev zlib1g-dev
  python3-dev pybind11-dev python3-numpy python3-pandas python3-tqdm python3-matplotlib python3-pil
)
package_packages=(dpkg-dev file desktop-file-utils appstream lintian devscripts git)
windows_packages=(g++-mingw-w64-x86-64-posix wine64 nsis zip googletest zlib1g-dev libz-mingw-w64-dev libcli11-dev nlohmann-json3-dev python3)
arm64_packages=(g++-aarch64-linux-gnu qemu-user python3)
web_packages=(emscripten nodejs python3 googletest)
web_test_packages=(chromium chromium-driver python3-selenium python3-pil firefox-esr fonts-dejavu-core)
test_packages=(
  libmpfr-dev sollya gappa
  clang libclang-rt-14-dev valgrind
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool openbox imagemagick x11-utils xclip
  weston
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  adwaita-qt6
  locales stress-ng
  python3-mpmath python3-numpy time python3-pytest python3-distributed openssl python3-nbclient python3-nbformat python3-ipykernel
)
case "$group" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  windows) packages=(cmake make "${windows_packages[@]}") ;;
  arm64) packages=(cmake make qt6-base-dev "${arm64_packages[@]}") ;;
  web) packages=(cmake make "${web_packages[@]}") ;;
  web-test) packages=(cmake make "${web_packages[@]}" "${web_test_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${windows_packages[@]}" "${arm64_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}" "${test_packages[@]}") ;;
  *) echo "install-deps: unknown group '$group' (run, package, windows, arm64, web, web-test or test)" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then
  as_root() { "$@"; }
elif command -v sudo >/dev/null 2>&1; then
  as_root() { sudo -n "$@"; }
else
  as_root() { echo "install-deps: need root or sudo to install packages" >&2; return 1; }
fi

# One query for all of them: the packages not yet installed.
mapfile -t missing < <(
  dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '$NF == "installed" {print $1}' |
    sort -u | comm -13 - <(printf '%s\n' "${packages[@]}" | sort -u)
)

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# A German locale, so that tests can read a comma separator from real regional settings.
if [ "$group" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "install-deps: generating de_DE.UTF-8"
  if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi
