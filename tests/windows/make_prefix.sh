#!/usr/bin/env bash
# Makes the Wine prefix that the tests under Wine copy, afresh, once a run:
# setting a prefix up takes Wine a while, copying it hardly any time.
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$WINE" wineboot --init
# The registry reaches the disk when the server ends.
"$WINESERVER" -w
test -f "$prefix/user.reg"
