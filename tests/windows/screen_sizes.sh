#!/usr/bin/env bash
# The "Mode:" choice offers the sizes of the system's display settings: on
# a 1366 x 768 screen the list holds 1366x768 right after the preselected
# 1280x720, and picking it stores it. Run with XVFB_SCREEN=1366x768x24.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"
let_games_go

start_launcher
check "the dialog appears" wait_dialog
check "a click opens the list" opens_window click_at 120 123
screenshot_screen choice-open
check "Down and Return close it" closes_window xdotool key Down Return
screenshot choice-closed
click_save_and_play
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
check "the screen's own size was offered and is stored" \
    grep -qx $'screen_w=1366\r' "$SETTINGS/config.ini"
check "with its height" grep -qx $'screen_h=768\r' "$SETTINGS/config.ini"
finish
