#!/usr/bin/env bash
# Boxes that name long paths stay on the screen: no wider than the screen
# (with a margin) nor than is comfortable to read, the path broken into
# lines, its text drawn, and the OK button where the player can press it.
. "$(dirname "$0")/lib.sh"

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
margin=16    # at least this much of the screen's width stays free beside the box
readable=700 # a comfortable line, with the box's icon and margins around it

# A name of that many characters without spaces.
name_of() { printf 'Gladmere%0*d' $(($1 - 8)) 0; }

# The box of that title: on the screen whole, with its text drawn, its OK
# button pressed with the mouse as a player would (Return would work even
# off the screen). Leaves a screenshot of the whole screen.
check_box() { # what, title, widest
    local what=$1 x y w h
    wait_window "$2" || {
        check "$what: a box titled '$2' appears" false
        return
    }
    screenshot_screen "${what// /-}"
    read -r x y w h < <(xwininfo -id "$WIN" |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    check "$what: the box is at most $3 pixels wide (got $w)" test "$w" -le "$3"
    check "$what: the box is on the screen ($w x $h at $x,$y)" \
        test "$x" -ge 0 -a "$y" -ge 0 -a $((x + w)) -le "$screen_w" -a $((y + h)) -le "$screen_h"
    # The text is black on the box's grey; a line drawn blank has none.
    check "$what: the text is drawn" at_least "$(count_colour 70 10 $((w - 80)) $((h - 50)) 0 0 0)" 300
    # The OK button sits in the box's bottom right corner.
    xdotool mousemove --window "$WIN" $((w - 50)) $((h - 20)) click 1
    wait_launcher
}

# A game folder whose name is 146 characters long, and neither game in it.
WORK="$T/$(name_of 146)"
mkdir -p "$WORK"
start_launcher
check "long folder: the dialog appears" wait_dialog
click_save_and_play
check_box "long folder" "Game not started" "$readable"
check "long folder: status 1 (got $STATUS)" test "$STATUS" -eq 1
check "long folder: the whole path on standard error" grep -qF "($WORK)" "$T/stderr"

# A settings path of 200 characters, to a file the player made read-only.
inside=/Tallowick/Gladmere/config.ini
export XDG_CONFIG_HOME="$T/$(name_of $((200 - ${#T} - 1 - ${#inside})))"
SETTINGS="$XDG_CONFIG_HOME/Tallowick/Gladmere"
mkdir -p "$SETTINGS"
cp "$(dirname "$0")/../defaults.ini" "$SETTINGS/config.ini"
chmod 0444 "$SETTINGS/config.ini"
check "long settings path: it is 200 characters" test ${#SETTINGS} -eq $((200 - 11))
make_game "$WORK/Gladmere.exe"
start_launcher
check "long settings path: the dialog appears" wait_dialog
click_save_and_play
check_box "long settings path" "Settings not saved" "$readable"
check "long settings path: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "long settings path: the game started after the box" games_started 1
check "long settings path: the whole path on standard error" \
    grep -qF "Settings file: $SETTINGS/config.ini" "$T/stderr"

# A working folder whose path is nearly as long as the system allows, and
# no game in it: the box may take the screen's width, but no more.
chmod 0644 "$SETTINGS/config.ini"
WORK=$T
while [ ${#WORK} -lt $(($(getconf PATH_MAX /) - 300)) ]; do
    WORK="$WORK/$(name_of 200)"
done
mkdir -p "$WORK"
start_launcher
check "path near PATH_MAX: the dialog appears" wait_dialog
click_save_and_play
check_box "path near PATH_MAX" "Game not started" $((screen_w - 2 * margin))
check "path near PATH_MAX: status 1 (got $STATUS)" test "$STATUS" -eq 1
check "path near PATH_MAX: the whole path on standard error" grep -qF "($WORK)" "$T/stderr"
finish
