#!/usr/bin/env bash
# Runs an ARM64 program of this build under qemu-aarch64 with the arm64
# libraries of scripts/arm64-sysroot.sh (--sysroot DIR first, else SYSROOT,
# else the default folder) and their Qt plugins. A library to preload (LD_PRELOAD, for the test probes)
# is handed to the program, not to qemu itself.
set -euo pipefail
root=${SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/growth/arm64-sysroot}
if [ "${1:-}" = --sysroot ]; then
  root=$2
  shift 2
fi
preload=()
if [ -n "${LD_PRELOAD:-}" ]; then
  preload=(-E "LD_PRELOAD=$LD_PRELOAD")
  unset LD_PRELOAD
fi
export QT_PLUGIN_PATH="$root/usr/lib/aarch64-linux-gnu/qt6/plugins"
exec qemu-aarch64 -L "$root" "${preload[@]}" "$@"
