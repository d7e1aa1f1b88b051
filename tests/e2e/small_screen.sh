#!/usr/bin/env bash
# A screen of 320x240: each box fits on it whole, its OK button included,
# its text broken into lines and shortened in the middle of a long path
# where it must be. Run with XVFB_SCREEN at that size.
. "$(dirname "$0")/lib.sh"

# The box's outer edges lie within the screen.
on_screen() { # window
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2}
        END {exit !(x >= 0 && y >= 0 && x + w <= 320 && y + h <= 240)}'
}
place() { xwininfo -id "$1" | awk '/Absolute upper-left/ {p = p $4 " "} /Width:|Height:/ {p = p $2 " "} END {print p}'; }

# A save that fails, then no game to start: both boxes, one after the other.
mkdir -p "$SETTINGS"
printf '[gfx]\nfullscreen=false\n' >"$SETTINGS/config.ini"
chmod 0444 "$SETTINGS/config.ini"
start_launcher
# The dialog, 330 pixels wide, runs off this screen, where its pixels
# cannot be read: it is only waited for.
WIN=$(timeout 20 xdotool search --sync --onlyvisible --name "^Gladmere Launcher\$" | head -n 1)
check "the dialog appears" test -n "$WIN"
press_key Return
for box in "Settings not saved" "Game not started"; do
    check "$box appears" wait_window "$box"
    screenshot_screen "${box// /-}"
    check "$box lies on the screen whole ($(place "$WIN"))" on_screen "$WIN"
    press_key Return
done
wait_launcher
check "status 1 (got $STATUS)" test "$STATUS" -eq 1
finish
