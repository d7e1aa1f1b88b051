#!/usr/bin/env bash
# Two monitors, as a real X server (Xorg with its dummy driver) shows them:
# a main one of 1920x1080 and, right of it, a second one of 2560x1440, a
# size the main one cannot show. The "Mode:" list offers the main monitor's
# sizes whichever window has the focus (one on the main monitor, one on the
# second, none) and wherever the pointer is. Skipped (status 77), saying
# why, where Xorg cannot be started.
. "$(dirname "$0")/lib.sh"

cat >"$T/xorg.conf" <<'CONF'
Section "Monitor"
    Identifier "Monitor0"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Device"
    Identifier "Card0"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Screen"
    Identifier "Screen0"
    Device "Card0"
    Monitor "Monitor0"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 4480 1440
    EndSubSection
EndSection
CONF
mkdir -p "$T/xorg.conf.d"
mkfifo "$T/displayfd"
Xorg -displayfd 3 -config "$T/xorg.conf" -configdir "$T/xorg.conf.d" -logfile "$T/Xorg.log" \
    -nolisten tcp -noreset 3>"$T/displayfd" >"$T/Xorg.out" 2>&1 &
xorg_pid=$!
trap 'kill "$xorg_pid" 2>/dev/null; e2e_cleanup' EXIT
if ! read -r -t 30 number <"$T/displayfd"; then
    echo "skipped: Xorg with the dummy driver did not start here: $(tail -n 3 "$T/Xorg.out")"
    exit 77
fi
export DISPLAY=:$number
# The second output, with a mode of its own, right of the main one.
xrandr --newmode 2560x1440_30 146.25 2560 2680 2944 3328 1440 1443 1448 1468 -hsync +vsync
xrandr --addmode DUMMY1 2560x1440_30
xrandr --output DUMMY0 --mode 1920x1080 --primary --pos 0x0 \
    --output DUMMY1 --mode 2560x1440_30 --pos 1920x0
# The screen stays as wide as the main monitor until the second output has
# been off once with its new mode: without that, the pointer cannot reach
# the second monitor and a screenshot holds only the first.
xrandr --output DUMMY1 --off
xrandr --output DUMMY1 --mode 2560x1440_30 --pos 1920x0
check "two monitors: $(xrandr --listactivemonitors | tail -n +2 | tr -s ' ' | tr '\n' ';')" \
    test "$(xrandr --listactivemonitors | head -n 1)" = "Monitors: 2"
screen=$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
if [ "$screen" != 4480x1440 ]; then
    echo "FAIL: the screen is $screen, not 4480x1440: the second monitor lies outside it" >&2
    exit 1
fi

# The pointer moved there, and found there: a case that needs it on the
# other monitor proves nothing where it could not go.
pointer_to() { # x y
    local at
    xdotool mousemove "$1" "$2"
    at=$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')
    [ "$at" = "$1 $2" ] || { echo "the pointer is at ${at:-no place}, not at $1 $2" >&2; return 1; }
}

make_game "$WORK/Gladmere.exe"

# A window that has the focus, on one monitor or the other: another
# launcher, placed there.
focus_window() { # x y
    (cd "$T" && exec "$LAUNCHER" -geometry "+$1+$2" -title "Focus" 2>/dev/null) &
    focus_pid=$!
    wait_window Focus && xdotool windowfocus --sync "$WIN"
}

# The last entry of the list, as picked from the keyboard, is the largest
# size offered: with it saved, config.ini says which it is.
largest_size_offered() {
    rm -f "$SETTINGS/config.ini"
    start_launcher
    wait_dialog || return 1
    local key
    for key in Tab Tab Tab Tab; do press_key $key; done
    opens_window press_key space || { echo "the list did not open" >&2; return 1; }
    for key in $(seq 40); do xdotool key Down; done
    closes_window xdotool key Return || { echo "the list did not close" >&2; return 1; }
    press_key Return
    wait_launcher
    echo "$(sed -n 's/^screen_w=//p' "$SETTINGS/config.ini")x$(sed -n 's/^screen_h=//p' "$SETTINGS/config.ini")"
}

# focus | pointer | the pointer's place
while IFS='|' read -r focus pointer place; do
    focus_pid=
    case $focus in
        "on the main monitor") check "a window with the focus on the main monitor" focus_window 200 200 ;;
        "on the second monitor") check "a window with the focus on the second one" focus_window 3000 600 ;;
    esac
    check "focus $focus: the pointer is $pointer" pointer_to $place
    largest=$(largest_size_offered)
    check "focus $focus, pointer $pointer: the largest size offered is the main monitor's ($largest)" \
        test "$largest" != 2560x1440 -a "$largest" != x
    [ -z "$focus_pid" ] || kill "$focus_pid"
    wait "$focus_pid" 2>/dev/null
    # Gone from the server too, before the next case looks for its own.
    within 10 not xdotool search --onlyvisible --name '^Focus$' >/dev/null
done <<CASES
on the main monitor|on the second monitor|4400 1400
on the second monitor|on the second monitor|3000 700
on the second monitor|on the main monitor|10 10
nowhere|on the second monitor|4400 1400
nowhere|on the main monitor|1900 1060
CASES

# The middle of a window on the screen, from its inside's place and size.
centre_of() { # window
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print int(x + w / 2), int(y + h / 2)}'
}
# Two points no further apart than a few pixels.
near() { # x1 y1 x2 y2
    [ $(($1 - $3)) -le 2 ] && [ $(($3 - $1)) -le 2 ] && [ $(($2 - $4)) -le 2 ] &&
        [ $(($4 - $2)) -le 2 ]
}
main_centre="960 540"

# The boxes lie over the dialog, on its monitor, wherever the pointer is:
# here, in the far corner of the other monitor. The dialog is in the middle
# of the main monitor.
rm -rf "$SETTINGS" "$STARTED" "$WORK/Gladmere.exe"
mkdir -p "$SETTINGS"
printf '[gfx]\nfullscreen=false\n' >"$SETTINGS/config.ini"
chmod 0444 "$SETTINGS/config.ini"
check "the pointer is on the second monitor" pointer_to 4470 1430
start_launcher
check "the dialog appears" wait_dialog
dialog=$(centre_of "$WIN")
check "the dialog is in the middle of the main monitor ($dialog)" near $dialog $main_centre
check "the pointer is still there" pointer_to 4470 1430
press_key Return
check "Settings not saved appears" wait_window "Settings not saved"
screenshot_screen settings-not-saved
box=$(centre_of "$WIN")
check "Settings not saved lies over the dialog ($box, the dialog $dialog)" near $box $dialog
check "it is the dialog's box for the window manager" \
    bash -c 'xprop -id "$1" WM_TRANSIENT_FOR | grep -q "window id"' _ "$WIN"
press_key Return
check "Game not started appears" wait_window "Game not started"
screenshot_screen game-not-started
box=$(centre_of "$WIN")
check "Game not started lies where the dialog was ($box, the dialog $dialog)" near $box $dialog
check "with the launcher's icon" bash -c 'xprop -id "$1" _NET_WM_ICON | grep -q "Icon ("' _ "$WIN"
press_key Return
wait_launcher
check "status 1, the game not started (got $STATUS)" test "$STATUS" -eq 1

# The list opened with Space lies right under its field, on the dialog's
# monitor, with the pointer on the other one.
make_game "$WORK/Gladmere.exe"
list_at() { # x y of its top left corner: a window shown there
    xwininfo -root -children | grep -q " +$1+$2\$"
}
start_launcher
check "the dialog appears" wait_dialog
read -r dialog_x dialog_y < <(xwininfo -id "$WIN" |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}')
check "the pointer is on the second monitor" pointer_to 4470 1430
for key in Tab Tab Tab Tab; do press_key $key; done
check "Space opens the list" opens_window press_key space
screenshot_screen list-open
check "under its field ($((dialog_x + 65)),$((dialog_y + 136)))" \
    list_at $((dialog_x + 65)) $((dialog_y + 136))
press_key Escape
press_key Escape
wait_launcher

# A main monitor too small for the whole list (640x360: the field has less
# room above and below it than the list needs): the list scrolls, and End
# and Home reach its last and first entries.
xrandr --output DUMMY0 --mode 640x360
for end in End Home; do
    rm -f "$SETTINGS/config.ini"
    start_launcher
    check "640x360: the dialog appears" wait_dialog
    for key in Tab Tab Tab Tab; do press_key $key; done
    check "640x360: Space opens the list" opens_window press_key space
    screenshot_screen "small-monitor-list-$end"
    xdotool key "$end"
    check "640x360: Return picks the entry $end reaches" closes_window xdotool key Return
    press_key Return
    wait_launcher
    saved="$(sed -n 's/^screen_w=//p' "$SETTINGS/config.ini")x$(sed -n 's/^screen_h=//p' "$SETTINGS/config.ini")"
    if [ "$end" = End ]; then
        check "End reached the largest size, 2048x1152 (got $saved)" test "$saved" = 2048x1152
    else
        check "Home reached Default, which keeps the default size (got $saved)" test "$saved" = 1280x720
    fi
done
xrandr --output DUMMY0 --mode 1920x1080

# A box before the dialog (a switch the toolkit does not know) lies where
# the dialog will be.
check "the pointer is on the second monitor" pointer_to 4470 1430
start_launcher --no-such-option
check "the Error box appears" wait_window Error
box=$(centre_of "$WIN")
check "in the middle of the main monitor ($box)" near $box $main_centre
press_key Return
check "then the dialog" wait_dialog
press_key Escape
wait_launcher
finish
