#!/usr/bin/env bash
# Makes the Debian package, checks what it holds and declares, runs lintian
# and hardening-check on it, validates its desktop entry and AppStream
# metainfo, packs the last commit from two fresh clones and compares the
# bytes, installs it with apt-get, starts the command of its desktop entry
# once under Xvfb with a window manager, waits for the window, ends the
# program and removes the package again; then the same for python3-growth,
# the growth package for Python, which it imports and runs growth-plot with.
# Needs root or sudo, as installing does.
# With --arm64, the same for the ARM64 package, which this machine cannot
# install: its program is started from the unpacked package under qemu.
set -euo pipefail
cd "$(dirname "$0")/../.."
id=org.increasingreturns.growth
arch_flag=()
arch=amd64
if [ "${1:-}" = --arm64 ]; then
  arch=arm64
  arch_flag=(--arm64)
fi

if [ "$(id -u)" -eq 0 ]; then as_root() { "$@"; }; else as_root() { sudo -n "$@"; }; fi
fail() { echo "package-test: $*" >&2; exit 1; }
. scripts/virtual-desktop.sh

package=$(./scripts/package.sh "${arch_flag[@]}" | tail -n 1)
[ -f "$package" ] || fail "package.sh did not name a package: $package"
echo "package-test: $package"

contents=$(mktemp -d)
program_pid=
installed=
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  # A check that failed after the install leaves no package behind.
  [ -z "$installed" ] || as_root apt-get remove -y -q growth python3-growth </dev/null >/dev/null || true
  stop_virtual_desktop
  rm -rf "$contents"
}
trap cleanup EXIT

# What it holds.
dpkg-deb -x "$package" "$contents"
expected=(/usr/bin/growth "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml"
  /usr/share/man/man1/growth.1.gz /usr/share/doc/growth/copyright /usr/share/doc/growth/changelog.gz
  /usr/bin/growth-batch /usr/share/man/man1/growth-batch.1.gz)
for size in 16 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${expected[@]}"; do [ -f "$contents$file" ] || fail "missing $file"; done
for size in 16 24 32 48 64 128 256; do
  file -b "$contents/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is not a $size x $size PNG"
done

# What it declares: the libraries it links; and what it loads when it is
# there, recommended only.
names() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ .*//'; }
depends=$(dpkg-deb -f "$package" Depends)
recommends=$(dpkg-deb -f "$package" Recommends)
echo "package-test: Depends: $depends"
echo "package-test: Recommends: $recommends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 libxcb1 zlib1g; do
  names "$depends" | grep -qxF "$needed" || fail "Depends lacks $needed"
done
for optional in qt6-wayland fonts-wine; do
  names "$recommends" | grep -qxF "$optional" || fail "Recommends lacks $optional"
  ! names "$depends" | grep -qxF "$optional" || fail "$optional is a hard dependency"
done
[ "$(dpkg-deb -f "$package" Architecture)" = "$arch" ] || fail "the package is not for $arch"
[ "$(dpkg-deb -f "$package" Version)" = "$(sed -n 's/^project(growth VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)" ] ||
  fail "the package's version is not the project's"

# Lintian, pedantic, says nothing; the program is built hardened. Stack
# probes and control-flow protection are checked on our own code: the
# heuristic of hardening-check finds stack-clash probes only in loops over
# large frames, and Debian 12's C start-up files carry no CET marking, so
# the linked program cannot carry it either.
said=$(lintian --pedantic --display-info --display-experimental "$package" 2>&1 | grep -v 'running with root privileges') ||
  true
[ -z "$said" ] || fail "lintian: $said"
echo "package-test: lintian --pedantic: clean"
for program in growth growth-batch; do
  hardening-check --nocfprotection "$contents/usr/bin/$program" >/dev/null 2>&1 ||
    fail "$(hardening-check "$contents/usr/bin/$program")"
done
if [ "$arch" = arm64 ]; then
  build_dir=build-package-arm64
  # GCC probes ARM64 stacks only past 64 KiB frames, which the program
  # does not have: the compiler's record of its options tells instead.
  for object in $(find "$build_dir/platform" "$build_dir/ui" "$build_dir/model" "$build_dir/app" "$build_dir/experiments" "$build_dir/batch" -name '*.o'); do
    producer=$(aarch64-linux-gnu-readelf --debug-dump=info "$object" 2>/dev/null | awk '/DW_AT_producer/ && !seen { seen = 1; print }')
    grep -q -- -fstack-clash-protection <<<"$producer" || fail "$object is not built with -fstack-clash-protection"
  done
  feature='AArch64 feature: BTI, PAC'
  protection=-mbranch-protection=standard
  probes="stack-clash flags"
else
  build_dir=build-package
  disassembly=$(objdump -d -M intel --no-show-raw-insn "$contents/usr/bin/growth")
  grep -A1 'sub    rsp,0x1000' <<<"$disassembly" | grep -q 'or     QWORD PTR \[rsp\],0x0' ||
    fail "no stack probe in the program"
  feature='x86 feature: IBT, SHSTK'
  protection=-fcf-protection
  probes="stack probes"
fi
for object in $(find "$build_dir/platform" "$build_dir/ui" "$build_dir/model" "$build_dir/app" "$build_dir/experiments" "$build_dir/batch" -name '*.o'); do
  readelf -n "$object" | grep -q "$feature" || fail "$object is not built with $protection"
done
echo "package-test: hardening-check: PIE, stack protector, fortify, relro, bind now; $probes and $feature in our code"
for program in growth growth-batch; do
  file -b "$contents/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

# Reproducible: the last commit, cloned into two folders at two times,
# packs to the same bytes.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  clones=$(mktemp -d)
  sums=()
  python_sums=()
  for folder in a second-clone-made-later; do
    git clone --quiet "$PWD" "$clones/$folder"
    sums+=("$(sha256sum <"$("$clones/$folder/scripts/package.sh" "${arch_flag[@]}" | tail -n 1)" | cut -d' ' -f1)")
    if [ "$arch" = amd64 ]; then
      python_sums+=("$(sha256sum <"$("$clones/$folder/scripts/package-python.sh" | tail -n 1)" | cut -d' ' -f1)")
    fi
    sleep 1
  done
  rm -rf "$clones"
  echo "package-test: sha256 of the two packs: ${sums[0]} ${sums[1]}"
  [ "${sums[0]}" = "${sums[1]}" ] || fail "two clean clones packed different packages"
  if [ "$arch" = amd64 ]; then
    echo "package-test: sha256 of the two packs of python3-growth: ${python_sums[0]} ${python_sums[1]}"
    [ "${python_sums[0]}" = "${python_sums[1]}" ] || fail "two clean clones packed different python3-growth packages"
  fi
fi

# Validators print nothing for the desktop entry, and pass the metainfo.
said=$(desktop-file-validate "$contents/usr/share/applications/$id.desktop" 2>&1) || fail "desktop entry: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
appstreamcli validate --no-net "$contents/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo does not validate"

# Starts the command on a virtual desktop, waits for the main window, ends
# it with SIGTERM and expects 0; the first argument names the program.
shows_window_and_ends_with_zero() {
  local what=$1
  shift
  start_virtual_desktop
  (cd / && exec env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY="$display" "$@" >/dev/null 2>&1) & program_pid=$!
  wait_for_main_window
  [ -n "$window" ] || fail "the $what program showed no window"
  kill -TERM "$program_pid"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "the $what program ended with $status after SIGTERM"
}

# A short sweep with the packed growth-batch: its two tables, whole.
runs_a_sweep() {
  local sweeps
  sweeps=$(mktemp -d)
  "$@" --alpha 0.9,1.9 --seeds 1:3 --steps 10 --out "$sweeps/packed" --quiet || fail "growth-batch ($*) failed"
  local lines
  lines=$(wc -l <"$sweeps/packed/runs.csv")
  rm -rf "$sweeps"
  [ "$lines" -eq 7 ] || fail "growth-batch wrote $lines lines into runs.csv, not 7"
}

if [ "$arch" = arm64 ]; then
  # Unpacked, the program starts under qemu with the arm64 libraries.
  shows_window_and_ends_with_zero unpacked "$PWD/scripts/arm64-run.sh" "$contents/usr/bin/growth"
  runs_a_sweep "$PWD/scripts/arm64-run.sh" "$contents/usr/bin/growth-batch"
  echo "package-test: unpacked, started under qemu, ended with 0; growth-batch ran a sweep"
  exit 0
fi

# python3-growth: what it holds and declares, lintian; installed, Debian's
# Python imports it from anywhere and growth-plot draws a growth-batch sweep.
python_checks() {
  local python_package sweeps
  python_package=$(./scripts/package-python.sh | tail -n 1)
  echo "package-test: $python_package"
  mkdir "$contents/python"
  dpkg-deb -x "$python_package" "$contents/python"
  for file in /usr/bin/growth-plot /usr/share/man/man1/growth-plot.1.gz /usr/share/doc/python3-growth/copyright \
    /usr/lib/python3/dist-packages/growth/__init__.py /usr/lib/python3/dist-packages/growth/plot.py \
    /usr/lib/python3/dist-packages/growth/py.typed; do
    [ -f "$contents/python$file" ] || fail "python3-growth: missing $file"
  done
  ls "$contents"/python/usr/lib/python3/dist-packages/growth/_growth.cpython-311-*.so >/dev/null ||
    fail "python3-growth: no engine for Python 3.11"
  local python_depends
  python_depends=$(dpkg-deb -f "$python_package" Depends)
  echo "package-test: python3-growth Depends: $python_depends"
  for needed in libc6 libstdc++6 python3 python3-numpy python3-pandas; do
    names "$python_depends" | grep -qxF "$needed" || fail "python3-growth: Depends lacks $needed"
  done
  grep -qF 'python3 (<< 3.12)' <<<"$python_depends" || fail "python3-growth: Depends allows a Python it was not built for"
  names "$(dpkg-deb -f "$python_package" Recommends)" | grep -qxF python3-matplotlib ||
    fail "python3-growth: Recommends lacks python3-matplotlib"
  said=$(lintian --pedantic --display-info --display-experimental "$python_package" 2>&1 | grep -v 'running with root privileges') ||
    true
  [ -z "$said" ] || fail "lintian (python3-growth): $said"
  as_root apt-get install -y -q "$python_package" </dev/null >/dev/null
  local printed
  printed=$(cd / && env -u PYTHONPATH /usr/bin/python3 -s -c \
    "import growth; print(growth.__file__); print(growth.run(1.9, 7).measures.tail())") || fail "python3-growth: import failed"
  grep -q '^/usr/lib/python3/dist-packages/growth/__init__.py$' <<<"$printed" || fail "python3-growth: imported from elsewhere"
  grep -q '^ *100 ' <<<"$printed" || fail "python3-growth: the run's measures lack step 100: $printed"
  sweeps=$(mktemp -d)
  growth-batch --alpha 0.9,1.9 --seeds 1:3 --steps 10 --out "$sweeps/packed" --quiet
  (cd / && env -u PYTHONPATH PYTHONNOUSERSITE=1 growth-plot "$sweeps/packed" >/dev/null) || fail "growth-plot failed"
  [ -s "$sweeps/packed/figures/phase-max_share.svg" ] && [ -s "$sweeps/packed/figures/animation-run0.gif" ] ||
    fail "growth-plot wrote no figures"
  rm -rf "$sweeps"
  man -w growth-plot >/dev/null || fail "man finds no page for growth-plot"
  echo "package-test: python3-growth: lintian clean, installed, imported from /usr/lib/python3, growth-plot drew a sweep"
}

# Installed, the desktop entry's command starts the program and shows the window.
export DEBIAN_FRONTEND=noninteractive
installed=yes
as_root apt-get install -y -q "$package" </dev/null >/dev/null
command=$(sed -n 's/^Exec=//p' "/usr/share/applications/$id.desktop")
[ "$(command -v "$command")" = /usr/bin/growth ] || fail "the entry's command $command is not the installed program"
shows_window_and_ends_with_zero installed "$command"
[ "$(command -v growth-batch)" = /usr/bin/growth-batch ] || fail "growth-batch is not installed in /usr/bin"
runs_a_sweep growth-batch
# The package is for Debian's amd64, whose baseline is x86-64's first
# processors: its growth-batch runs as on one of them (SSE2, no AVX).
runs_a_sweep qemu-x86_64 -cpu qemu64 /usr/bin/growth-batch
man -w growth-batch >/dev/null || fail "man finds no page for growth-batch"
python_checks

as_root apt-get remove -y -q python3-growth </dev/null >/dev/null
[ ! -e /usr/bin/growth-plot ] && ! (cd / && env -u PYTHONPATH /usr/bin/python3 -s -c "import growth" 2>/dev/null) ||
  fail "removing python3-growth left the package"

as_root apt-get remove -y -q growth </dev/null >/dev/null
installed=
[ ! -e /usr/bin/growth ] && [ ! -e /usr/bin/growth-batch ] || fail "removing the package left its programs"
echo "package-test: installed, started, ended with 0, removed"
