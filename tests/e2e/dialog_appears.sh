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
wm_class=$(xprop -id "$WIN" WM_CLASS)
check "the window's class is the launcher's own ($wm_class)" \
    test "$wm_class" = 'WM_CLASS(STRING) = "gladmere-launcher", "Gladmere-launcher"'
icons=$(xprop -id "$WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
check "the window carries the icon at 16, 32 and 48 pixels ($icons)" \
    test "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) "

press_key Escape
wait_launcher
check "Escape ends the launcher with status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
