#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, as a user or an
# administrator's script would use it: a silent install into Program Files,
# the Start-menu entry, the entry among the installed programs, a start from
# the Start-menu entry, and a silent uninstall that leaves nothing behind.
#   installer-test.sh <setup.exe>      (with DISPLAY set)
set -euo pipefail
setup=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'GROWTH_WINE_PREFIXES=$work WINEPREFIX=$work/C /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export GROWTH_WINE_PREFIXES=$work LC_ALL=C
wine() { "$here/../../scripts/wine-run.sh" "$@"; }
prefix=$work/C
fail() { echo "installer-test: $*" >&2; exit 1; }

wine "$setup" /S
program="$prefix/drive_c/Program Files/growth"
entry="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/growth.lnk"
[ -f "$program/growth.exe" ] || fail "growth.exe is not in Program Files"
[ -f "$program/LICENSE.txt" ] || fail "no licence beside the program"
[ -f "$program/uninstall.exe" ] || fail "no uninstaller"
[ -f "$entry" ] || fail "no Start-menu entry"
cmp -s "$program/growth.exe" "$(dirname "$setup")/app/growth.exe" || fail "the installed program is not the one built"
cmp -s "$program/growth-batch.exe" "$(dirname "$setup")/batch/growth-batch.exe" || fail "the installed growth-batch is not the one built"
# The installed command-line tool runs a sweep.
sweep=$(mktemp -d)
(cd "$sweep" && wine "C:\\Program Files\\growth\\growth-batch.exe" --alpha 1.1,1.9 --seeds 1:2 --steps 5 --out sweep --quiet) ||
  fail "the installed growth-batch.exe failed"
[ "$(wc -l <"$sweep/sweep/runs.csv")" -eq 5 ] || fail "the installed growth-batch.exe did not write its four runs"
rm -rf "$sweep"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.increasingreturns.growth'
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q 'growth' || fail "not among the installed programs"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -qi 'uninstall.exe' || fail "no uninstall command"

# Started from the Start-menu entry, its window comes; closing it ends the program.
wine start 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\growth.lnk'
window=
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^growth with increasing returns$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window after starting from the Start-menu entry"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do
  pgrep -f 'Program Files.growth.growth.exe' >/dev/null || break
  sleep 0.1
done
if pgrep -f 'Program Files.growth.growth.exe' >/dev/null; then fail "Alt+F4 did not end the program"; fi

# The uninstaller runs from a copy of itself and removes everything.
wine "C:\\Program Files\\growth\\uninstall.exe" /S
for _ in $(seq 150); do
  [ ! -e "$program" ] && [ ! -e "$entry" ] && break
  sleep 0.1
done
[ ! -e "$program" ] || fail "Program Files\\growth is left after uninstalling: $(ls "$program")"
[ ! -e "$entry" ] || fail "the Start-menu entry is left after uninstalling"
if wine reg query "$key" >/dev/null 2>&1; then fail "still among the installed programs"; fi
echo "installer-test: install, Start-menu entry, start, uninstall: all as expected"
