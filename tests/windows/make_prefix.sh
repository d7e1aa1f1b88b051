#!/usr/bin/env bash
# Makes the Wine prefix that the tests under Wine copy, afresh, once a run:
# setting a prefix up takes Wine a while, copying it hardly any time.
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$WINE" wineboot --init
# The toolkit asks Windows for Arial, which Wine lacks; it would put a wider
# face in its place, and the screenshots would not show what players see.
# Liberation Sans has Arial's metrics (Debian's fonts-liberation).
# grep reads the whole list: stopping at the first match (-q) would cut
# fc-list off, and its broken pipe would fail the pipeline now and then.
fc-list | grep LiberationSans-Regular >/dev/null ||
    { echo "make_prefix: Liberation Sans is missing (fonts-liberation)" >&2; exit 1; }
"$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
    /d 'Liberation Sans' /f >/dev/null
# A crash writes Wine's report to the program's output and ends it, instead
# of showing a box that waits for a click (and would hold the test).
"$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
# The registry reaches the disk when the server ends.
"$WINESERVER" -w
test -f "$prefix/user.reg"
