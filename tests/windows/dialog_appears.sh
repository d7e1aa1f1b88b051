#!/usr/bin/env bash
# The Windows launcher as the player first sees it on a fresh account: the
# dialog's size, look, lettering and icon.
. "$(dirname "$0")/lib.sh"

start_launcher
check "the dialog appears" wait_dialog
check "the settings folder exists once the dialog shows" test -d "$SETTINGS"
screenshot dialog
check_fresh_dialog
# In Arial's metrics (the prefix maps it to Liberation Sans) the label
# leaves the button a margin on both sides, as Windows shows it.
check "\"Save and Play!\" keeps a margin on the left" \
    test "$(count_colour 202 161 4 20 0 0 255)" -eq 80
check "\"Save and Play!\" keeps a margin on the right" \
    test "$(count_colour 313 161 4 20 0 0 255)" -eq 80
check "the window carries the launcher's icon" window_icon_is_launchers

press_key Escape
wait_launcher
check "Escape ends the launcher with status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
