#!/usr/bin/env bash
# Every way out but "Save and Play!" leaves the settings alone and starts
# nothing: Escape, and the window manager's close request.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
make_game "$WORK/GladmereDemo.exe"

for way in escape close-request; do
    start_launcher
    check "$way: the dialog appears" wait_dialog
    if [ "$way" = escape ]; then
        press_key Escape
    else
        "$XPROBE" close "$WIN"
    fi
    wait_launcher
    check "$way: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$way: no config.ini written" test ! -e "$SETTINGS/config.ini"
    check "$way: nothing else in the settings directory" test -z "$(ls -A "$SETTINGS")"
    sleep 0.3 # a game started by mistake has had time to record itself
    check "$way: no game started" test ! -e "$STARTED"
done
finish
