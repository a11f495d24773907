#!/usr/bin/env bash
# Runs a command (a Windows test under Wine) with DISPLAY on a virtual X
# display of its own with a window manager, and ends both afterwards.
set -uo pipefail
. "$(dirname "$0")/../../scripts/virtual-desktop.sh"
start_virtual_desktop 1024x768
DISPLAY=$display "$@"
status=$?
stop_virtual_desktop
exit $status
