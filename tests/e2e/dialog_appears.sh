#!/usr/bin/env bash
# The dialog as the player first sees it on a fresh account.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
start_launcher
check "the dialog appears" wait_dialog
check "the settings directory exists once the dialog shows" test -d "$SETTINGS"
check "the settings directory is private" test "$(stat -c %a "$SETTINGS")" = 700
screenshot dialog

geometry=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
check "the dialog is 330 x 192 (got $geometry)" test "$geometry" = 330x192
wm_class=$(xprop -id "$WIN" WM_CLASS)
check "the window's class is the launcher's own ($wm_class)" \
    test "$wm_class" = 'WM_CLASS(STRING) = "gladmere-launcher", "Gladmere-launcher"'
icons=$(xprop -id "$WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
check "the window carries the icon at 16, 32 and 48 pixels ($icons)" \
    test "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) "

check "dark grey background (got $(pixel 3 3))" test "$(pixel 3 3)" = "85 85 85"
check "the button is blue" at_least "$(count_colour 200 158 120 25 0 0 255)" 1500
check "the Display label is yellow" at_least "$(count_colour 10 0 90 25 255 255 0)" 10
check "the Audio label is yellow" at_least "$(count_colour 200 0 60 25 255 255 0)" 10
check "the switch labels are white" at_least "$(count_colour 35 35 80 15 255 255 255)" 20
# The defaults: fullscreen, linear filtering and reverb on, OpenGL off.
check "Fullscreen is set" fullscreen_set
check "Windowed is clear" not windowed_set
check "OpenGL is clear" not opengl_set
check "Linear Filter is set" linear_filter_set
check "Reverb is set" reverb_set

press_key Escape
wait_launcher
check "Escape ends the launcher with status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
