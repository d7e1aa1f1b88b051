#!/usr/bin/env bash
# The dialog as the player first sees it on a fresh account.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
start_launcher
check "the dialog appears" wait_dialog
check "the settings directory exists once the dialog shows" test -d "$SETTINGS"
check "the settings directory is private" test "$(stat -c %a "$SETTINGS")" = 700
screenshot dialog
check_fresh_dialog
check "the window carries the 48 x 48 icon" bash -c "xprop -id $WIN _NET_WM_ICON | grep -q 'Icon (48 x 48)'"

press_key Escape
wait_launcher
check "Escape ends the launcher with status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
