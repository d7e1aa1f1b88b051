#!/usr/bin/env bash
# The dialog from the keyboard alone: Tab reaches every control and marks it
# where a player can see it, the mouse brings back the plain look, and Return
# presses "Save and Play!" wherever the focus is, except in the open "Mode:"
# list, where it picks the entry.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"

# Tab through every stop. The focus starts on "Windowed", unmarked.
start_launcher
check "the dialog appears" wait_dialog
screenshot start
check "no mark before a key is pressed (got $(marks_anywhere))" test "$(marks_anywhere)" -eq 0
# Each stop: name, x y w h of the control. The mark may reach past a switch's
# right edge to take in its label, hence the extra width searched above.
stops=(
    "Fullscreen 20 50 95 15"
    "OpenGL 20 70 75 15"
    "Linear-Filter 20 90 100 15"
    "Mode 65 111 115 25"
    "Reverb 205 35 70 15"
    "Save-and-Play 200 158 120 25"
    "Windowed 20 35 90 15"
)
for stop in "${stops[@]}"; do
    set -- $stop
    press_key Tab
    check "Tab to $1: marked in yellow" eventually marked "$@"
    screenshot "tab-$1"
done
press_key shift+Tab
check "shift+Tab goes back to Save and Play!" eventually marked Save-and-Play 200 158 120 25

# A click anywhere brings back the look a mouse user knows: no mark, even on
# the control clicked.
click_at 150 175
check "a click on the background removes the mark" eventually no_marks
click_opengl
check "and a click on a switch sets it" eventually opengl_set
screenshot clicked-opengl
check "but marks nothing" no_marks
click_opengl

# The open list keeps Return for itself; then Return saves from the choice.
press_key Tab # from OpenGL, which the click focused
press_key Tab
check "Tab reaches the choice" eventually marked Mode 65 111 115 25
check "space opens the list" opens_window press_key space
screenshot_screen list-open
press_key Down
check "Return closes the list" closes_window press_key Return
screenshot list-closed
check "Return in the open list picks the entry and leaves the dialog open" \
    nothing_within "$QUIET_SECONDS" not kill -0 "$launcher_pid"
check "the dialog is still shown" xdotool search --onlyvisible --name "^Gladmere Launcher\$"
press_key Return
wait_launcher
check "Return on the choice: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "the entry picked in the list is saved" grep -qx screen_w=1920 "$SETTINGS/config.ini"
check "the game started once" games_started 1

# Return with the focus on a switch just changed with the space bar, and the
# mouse resting over the other radio button.
rm -f "$STARTED" "$SETTINGS/config.ini"
start_launcher
wait_dialog
xdotool mousemove --window "$WIN" 60 42
press_key Tab # "Fullscreen", which is set already
press_key Tab
press_key space # "OpenGL" on
press_key shift+Tab
press_key space # and "Fullscreen" again: it stays set
press_key Return
wait_launcher
check "Return on a radio button: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "the switch set from the keyboard is saved" grep -qx force_opengl=true "$SETTINGS/config.ini"
check "the game started" games_started 1

# The keypad's Enter as well, straight away.
rm -f "$STARTED" "$SETTINGS/config.ini"
start_launcher
wait_dialog
press_key KP_Enter
wait_launcher
check "keypad Enter: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "keypad Enter saves" test -s "$SETTINGS/config.ini"
check "keypad Enter starts the game" games_started 1
finish
