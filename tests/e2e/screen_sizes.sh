#!/usr/bin/env bash
# The "Mode:" choice on two screens: one whose size the list takes up, one
# whose size it leaves out. Run with the screen size in XVFB_SCREEN.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"
screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')

if [ "$screen" = 1366x768 ]; then
    # Entries: Default, 1024x576, 1280x720 (preselected), 1366x768, 1920x1080.
    start_launcher
    check "the dialog appears" wait_dialog
    check "a click opens the list" opens_window click_at 120 123
    screenshot_screen choice-open
    check "Return closes it" closes_window xdotool key Down Return
    screenshot choice-closed
    click_save_and_play
    wait_launcher
    check "the size picked by keyboard is stored" grep -qx screen_w=1366 "$SETTINGS/config.ini"
    check "with its height" grep -qx screen_h=768 "$SETTINGS/config.ini"
else
    # A stored size the list does not offer shows "Default" and is kept.
    mkdir -p "$SETTINGS"
    printf '[gfx]\nscreen_w=1024\nscreen_h=768\n' >"$SETTINGS/config.ini"
    start_launcher
    check "the dialog appears" wait_dialog
    screenshot stored-size-not-listed
    click_save_and_play
    wait_launcher
    check "the stored width is kept" grep -qx screen_w=1024 "$SETTINGS/config.ini"
    check "the stored height is kept" grep -qx screen_h=768 "$SETTINGS/config.ini"
fi
check "status 0" test "$STATUS" -eq 0
finish
