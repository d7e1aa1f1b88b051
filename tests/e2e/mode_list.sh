#!/usr/bin/env bash
# The "Mode:" list as the player meets it (no window manager, so that the
# dialog can be moved anywhere, partly off the screen too): every entry in
# view with "Default" first, the current one highlighted, no scroll bar
# where the screen has room; End, Page Up and Return; above its field when
# there is more room there; a click on its scroll bar scrolls and leaves it
# open; and a box over the dialog where the player moved it. The screen is
# 400x170 for the scroll bar's case alone.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"

geometry_of() { # window: x y w h
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# The list: the one window the screen shows with its left edge under the
# field's (the dialog's x + 65); prints its x y w h.
list_geometry() {
    xwininfo -root -children | sed -n 's/.* \([0-9]*\)x\([0-9]*\)+-\{0,1\}[0-9]*+-\{0,1\}[0-9]* *+\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\3 \4 \1 \2/p' |
        awk -v x="$(($1 + 65))" '$1 == x' | head -n 1
}
# The colour of a pixel of the screen as shown, windows over windows.
screen_pixel() { # x y
    import -window root "$T/screen.png"
    convert "$T/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
saved_size() {
    echo "$(sed -n 's/^screen_w=//p' "$SETTINGS/config.ini")x$(sed -n 's/^screen_h=//p' "$SETTINGS/config.ini")"
}
moved_dialog() { # x y
    start_launcher
    # Mapped, not read back: a dialog taller than the screen cannot be.
    WIN=$(timeout 20 xdotool search --sync --onlyvisible --name "^Gladmere Launcher\$" | head -n 1)
    [ -n "$WIN" ] || return 1
    xdotool windowmove --sync -- "$WIN" "$1" "$2"
    eventually placed_at "$1" "$2"
}
placed_at() { [ "$(geometry_of "$WIN" | cut -d' ' -f1-2)" = "$1 $2" ]; }
# By Space, from the focus the dialog starts with. The keys are handled in
# the order they come; the focus mark is looked for where the dialog lies
# whole on the screen, since a window partly off it cannot be read.
open_list() { # [partly off the screen]
    xdotool windowfocus --sync "$WIN" key Tab Tab Tab Tab
    { [ -n "${1:-}" ] || eventually at Mode; } && opens_window press_key space
}

# Picked by keys from the list opened with Space: the size saved.
pick_by_keys() { # keys...
    rm -rf "$SETTINGS" "$STARTED"
    mkdir -p "$SETTINGS"
    printf '[gfx]\nscreen_w=1024\nscreen_h=576\n' >"$SETTINGS/config.ini"
    start_launcher
    if ! wait_dialog || ! open_list || ! xdotool key "$@" ||
        ! eventually test "$("$XPROBE" shown)" -le 1; then
        kill "$launcher_pid"
        wait_launcher
        return 1
    fi
    press_key Return
    wait_launcher
    saved_size
}

if [ "${XVFB_SCREEN%%x*}" = 400 ]; then
    # Too low for the whole list on either side of the field: it scrolls,
    # and a click on its scroll bar scrolls it, picking nothing.
    mkdir -p "$SETTINGS"
    printf '[gfx]\nscreen_w=1024\nscreen_h=576\n' >"$SETTINGS/config.ini"
    check "small screen: the dialog moved up" moved_dialog 0 -40
    check "small screen: Space opens the list" open_list off-screen
    read -r lx ly lw lh < <(list_geometry 0)
    screenshot_screen small-screen-list
    check "small screen: the list found ($lx $ly $lw $lh)" test -n "$lh"
    xdotool mousemove $((lx + lw - 5)) $((ly + lh - 5)) click 1
    sleep 0.5
    check "small screen: a click on the scroll bar leaves the list open" \
        test "$("$XPROBE" shown)" -ge 2
    screenshot_screen small-screen-scrolled
    xdotool key Escape
    press_key Escape
    wait_launcher
    check "small screen: nothing picked, nothing saved" grep -qx screen_w=1024 "$SETTINGS/config.ini"
    finish
    exit
fi

# Opened on a 1024x768 screen with the last entry current: every entry in
# view, Default first, no scroll bar (the list no wider than its entries
# need), the last highlighted.
mkdir -p "$SETTINGS"
start_launcher
check "the dialog appears" wait_dialog
read -r dx dy _ < <(geometry_of "$WIN")
check "Space opens the list" open_list
xdotool key End
check "End, Return closes it" closes_window xdotool key Return
press_key Return
wait_launcher
last=$(saved_size)
start_launcher
wait_dialog
check "opened again with $last current" open_list
read -r lx ly lw lh < <(list_geometry "$dx")
screenshot_screen list-last-current
check "under its field ($lx,$ly for $((dx + 65)),$((dy + 136)))" test "$ly" = $((dy + 136))
# The rows: Default's and the highlighted last one at the bottom, blue.
check "the last entry highlighted at the bottom" test "$(screen_pixel $((lx + 2)) $((ly + lh - 3)))" = "#0000FF"
check "Default's row white at the top" test "$(screen_pixel $((lx + 2)) $((ly + 3)))" = "#FFFFFF"
check "no scroll bar: the list's right edge is white, not the bar's grey" \
    test "$(screen_pixel $((lx + lw - 4)) $((ly + 4)))" = "#FFFFFF"
press_key Escape
press_key Escape
wait_launcher

# End and Return pick the last entry; Page Up from there moves up.
check "End, Return: the last entry, $last" test "$(pick_by_keys End Return)" = "$last"
check "End, Page Up, Return: another entry than the last" \
    test "$(pick_by_keys End Page_Up Return)" != "$last"

# The dialog moved near the bottom of the screen: the list opens above its
# field, where the room is.
rm -rf "$SETTINGS"
check "near the bottom: the dialog moved" moved_dialog 300 560
check "near the bottom: Space opens the list" open_list
read -r lx ly lw lh < <(list_geometry 300)
screenshot_screen list-above
check "near the bottom: above its field (bottom at $((ly + lh)), field at $((560 + 111)))" \
    test $((ly + lh)) -eq $((560 + 111))
press_key Escape
press_key Escape
wait_launcher

# The dialog moved to the top of the screen, then a save that fails: the
# box lies over the dialog, not in the middle of the screen.
mkdir -p "$SETTINGS"
printf '[gfx]\n' >"$SETTINGS/config.ini"
chmod 0444 "$SETTINGS/config.ini"
check "moved: the dialog moved" moved_dialog 350 20
press_key Return
check "moved: the box shows" wait_window "Settings not saved"
read -r bx by bw bh < <(geometry_of "$WIN")
screenshot_screen box-over-moved-dialog
middle_x=$((bx + bw / 2)) middle_y=$((by + bh / 2))
check "moved: the box's middle ($middle_x,$middle_y) over the dialog's (515,116)" \
    test "${middle_x#-}" -ge 491 -a "$middle_x" -le 539 -a "$middle_y" -ge 76 -a "$middle_y" -le 156
press_key Return
wait_launcher
finish
