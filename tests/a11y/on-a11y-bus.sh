#!/usr/bin/env bash
# Runs inside a private D-Bus session (dbus-run-session): starts the AT-SPI
# bus launcher, waits until it owns org.a11y.Bus, then starts the program
# with Qt's accessibility bridge on and runs a reader beside it.
#
#   on-a11y-bus.sh PROGRAM -- READER ARGUMENTS...
#
# Prints what the reader prints; ends the program afterwards. The program's
# environment (DISPLAY, LC_ALL, ...) is this script's.
set -euo pipefail
program=$1; shift; [ "$1" = -- ] && shift

/usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
trap 'kill $launcher ${program_pid:-} 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >/dev/null 2>&1 & program_pid=$!
"$@"
