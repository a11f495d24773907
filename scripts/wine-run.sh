#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of its own per locale
# (and per whether it has a display):
# a prefix keeps the regional settings it was first made under, so each
# locale (LC_ALL, default C) gets its own, made on first use in
# ${GROWTH_WINE_PREFIXES:-~/.cache/growth/wine}. Wine's own messages are
# silenced unless WINEDEBUG is set. The exit code is the program's.
set -euo pipefail
locale=${LC_ALL:-C}
root=${GROWTH_WINE_PREFIXES:-${XDG_CACHE_HOME:-$HOME/.cache}/growth/wine}
# Programs without a display get prefixes of their own: the server of a
# prefix lingers a few seconds after its last program, with the desktop that
# program had, and a program with a display that came then would find no
# desktop to make its windows on.
display_kind=
[ -n "${DISPLAY:-}" ] || display_kind=-no-display
export WINEPREFIX="$root/${locale//[^A-Za-z0-9_.-]/_}$display_kind"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Two runs making one prefix at once would spoil it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
      /usr/lib/wine/wineserver -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
