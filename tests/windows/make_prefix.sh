#!/usr/bin/env bash
# Makes the Wine prefix that the tests under Wine copy, afresh, once a run:
# setting a prefix up takes Wine a while, copying it hardly any time.
set -euo pipefail
prefix=$1
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# What a prefix that Wine has set up holds.
prefix_made() {
    local file missing=
    for file in drive_c/windows/system32/kernel32.dll drive_c/windows/system32/user32.dll \
        system.reg user.reg; do
        [ -e "$prefix/$file" ] || missing+=" $file"
    done
    [ -z "$missing" ] || { echo "make_prefix: the prefix lacks$missing" >&2; return 1; }
}

# A prefix set up afresh. Wine finds a prefix's server by the folder's
# device and inode number, which a new folder may reuse: a server still
# running for a prefix deleted here (a run killed midway leaves one) would
# serve the new one from the old files, and Wine could not load
# kernel32.dll (status c0000135). Any such server is ended first.
set_up() {
    "$WINESERVER" -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir "$prefix"
    "$WINESERVER" -k 2>/dev/null || true
    local status=0
    timeout 600 "$WINE" wineboot --init >"$log" 2>&1 || status=$?
    cat "$log" >&2
    # wineboot returns once its own work is done; its services end with the server.
    timeout 300 "$WINESERVER" -w || true
    if [ "$status" -ne 0 ]; then
        echo "make_prefix: wineboot --init failed with status $status" >&2
        return 1
    fi
    prefix_made
}

if ! set_up; then
    # Wine found no system folder to load from: the server above, or a
    # prefix left half made, which a start from nothing cures; anything
    # else is reported as it is.
    if grep -q 'could not load kernel32.dll' "$log"; then
        echo "make_prefix: Wine could not load kernel32.dll; setting the prefix up once more" >&2
        set_up || { echo "make_prefix: the second try failed too" >&2; exit 1; }
    else
        exit 1
    fi
fi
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
