#!/usr/bin/env bash
# The Windows launcher as the player first sees it on a fresh account: the
# dialog's size, look and icon.
. "$(dirname "$0")/lib.sh"

start_launcher
check "the dialog appears" wait_dialog
check "the settings folder exists once the dialog shows" test -d "$SETTINGS"
screenshot dialog
check_fresh_dialog
check "the window carries the launcher's icon" window_icon_is_launchers

press_key Escape
wait_launcher
check "Escape ends the launcher with status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
