#!/usr/bin/env bash
# The dialog from a game controller alone: the D-pad or the stick moves the
# focus with its yellow mark, A switches and picks, B closes, Start saves and
# plays, the shoulder buttons step as Tab does, in the dialog, in the open
# "Mode:" list and in a box.
#
# These machines have no input devices, so the kernel's side is played by a
# stand-in (kernel_standin.cpp, preloaded): the launcher runs with a private
# /dev/input of the test's (bubblewrap), whose nodes are named pipes the
# test writes the events of a recorded device into. The launcher's scan,
# inotify, libevdev and toolkit code run as on a player's machine.
. "$(dirname "$0")/lib.sh"

. "$(dirname "$0")/controller_lib.sh"

make_game "$WORK/Gladmere.exe"
# The game tells which files it was given open.
cat >>"$WORK/Gladmere.exe" <<SCRIPT
ls -l /proc/\$\$/fd/ >"$T/game-fds"
SCRIPT

# A pad whose A is still down from the library's Play and whose stick
# drifts, beside a keyboard, a mouse and a touch pad, which are no
# controllers.
plug event0 keyboard
plug event1 xbox_style_hat "down BTN_SOUTH" "value ABS_X 9000"
plug event2 mouse
plug event3 touchpad
start_controller_launcher
check "the dialog appears" wait_controller_dialog
events event1 key BTN_SOUTH 0 syn abs ABS_X 8000 syn abs ABS_X 9500 syn
check "A held as the dialog appeared, and a drifting stick, do nothing" \
    nothing_within "$QUIET_SECONDS" not no_marks
check "OpenGL is as it was" not opengl_set

events event1 abs ABS_HAT0Y 1 syn
events event1 abs ABS_HAT0Y 0 syn
check "the D-pad moves the focus to Fullscreen" eventually at Fullscreen
screenshot dpad-fullscreen
events event1 abs ABS_Y 30000 syn
events event1 abs ABS_Y 0 syn
check "the stick moves it on to OpenGL" eventually at OpenGL
screenshot stick-opengl
tap event1 BTN_SOUTH
check "A switches OpenGL on" eventually opengl_set
tap event1 BTN_TR
check "RB steps as Tab, to Linear Filter" eventually at Linear-Filter
tap event1 BTN_TL
check "LB steps back as Shift+Tab" eventually at OpenGL
events event1 abs ABS_HAT0X -1 syn
events event1 abs ABS_HAT0X 0 syn
check "left moves back too, to Fullscreen" eventually at Fullscreen
events event1 abs ABS_HAT0Y 1 syn abs ABS_HAT0Y 0 syn
events event1 abs ABS_HAT0Y 1 syn abs ABS_HAT0Y 0 syn
check "a press and release that arrive together count: on to Linear Filter" \
    eventually at Linear-Filter

# The open list: the D-pad moves its highlight, A picks. (Up and down move
# within a column of the dialog, as the arrow keys do; left and right step
# through every control.)
events event1 abs ABS_HAT0Y 1 syn abs ABS_HAT0Y 0 syn
check "down to the Mode choice" eventually at Mode
check "A opens the list" opens_window tap event1 BTN_SOUTH
events event1 abs ABS_HAT0Y 1 syn abs ABS_HAT0Y 0 syn
screenshot_screen list-open
check "A picks the entry and closes the list" closes_window tap event1 BTN_SOUTH
check "the dialog is still shown" xdotool search --onlyvisible --name "^Gladmere Launcher\$" >/dev/null
screenshot list-picked

# A second controller, plugged in now, mirroring the first as a system's
# virtual pad does: a press on both moves the focus once.
plug event4 virtual_pad
sleep 0.5
events event1 abs ABS_HAT0X 1 syn
events event4 abs ABS_HAT0X 1 syn
events event1 abs ABS_HAT0X 0 syn
events event4 abs ABS_HAT0X 0 syn
check "two mirrored pads move the focus one step, to Reverb" eventually at Reverb
check "and only one" nothing_within "$QUIET_SECONDS" not at Reverb
tap event4 BTN_TR
check "the pad plugged in while the dialog was open works" eventually at Save-and-Play
tap event4 BTN_TL

# Events the launcher fell behind on: the kernel drops them and says so, and
# the launcher takes the state as it is now.
events event4 dropped key BTN_SOUTH 1 abs ABS_X 100 syn
check "a button pressed among dropped events still counts" eventually not reverb_set
events event4 key BTN_SOUTH 0 syn

# Held, a direction repeats: right steps through every control in turn, and
# in a second takes more than one step (Save and Play!) and less than the
# seven of the whole round. Pulled out while held, it stops at once.
events event4 abs ABS_HAT0X 1 syn
sleep 1
check "a held direction repeats" not at Save-and-Play
unplug event4
screenshot_screen unplugged
sleep 0.2
before=$(import -window "$WIN" ppm:- | md5sum)
check "unplugged while held: nothing more happens" \
    nothing_within "$QUIET_SECONDS" test "$(import -window "$WIN" ppm:- | md5sum)" != "$before"

# While another program's window has the focus the controller does nothing
# in the dialog.
xmessage -name other "another program" &
other_pid=$!
other=$(xdotool search --sync --onlyvisible --name '^other$' | head -n 1)
xdotool windowfocus --sync "$other"
opengl_before=$(opengl_set && echo on || echo off)
tap event1 BTN_SOUTH
tap event1 BTN_START
check "another program has the focus: the dialog stays" \
    nothing_within "$QUIET_SECONDS" not kill -0 "$launcher_pid"
kill "$other_pid"
wait "$other_pid" 2>/dev/null
xdotool windowfocus --sync "$WIN"

# Start saves and plays, whatever has the focus; the game holds nothing of
# the controllers, and nobody took one for themselves.
tap event1 BTN_START
wait_launcher
check "Start: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "Start saves" grep -qx force_opengl=true "$SETTINGS/config.ini"
check "the entry picked in the list is saved" grep -qx screen_w=1920 "$SETTINGS/config.ini"
check "Start starts the game" games_started 1
check "the game got no input device open" not grep -q /dev/input "$T/game-fds"
check "no device was grabbed" test ! -e "$GRABS"

# B closes without saving. The pad's A is up from now on.
rm -f "$STARTED" "$SETTINGS/config.ini"
cp "$CONTROLLERS/xbox_style_hat.txt" "$DEVICES/event1.txt"
start_controller_launcher
check "again: the dialog appears" wait_controller_dialog
sleep 0.3
tap event1 BTN_EAST
wait_launcher
check "B: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "B: nothing saved" test ! -e "$SETTINGS/config.ini"
check "B: no game started" no_game_started

# A box is answered with A: the settings folder cannot be made.
touch "$T/blocker"
start_controller_launcher XDG_CONFIG_HOME="$T/blocker/.config"
check "box: the dialog appears" wait_controller_dialog
sleep 0.3
tap event1 BTN_START
check "box: the player is told" wait_window "Settings not saved"
xdotool windowfocus --sync "$WIN" # as the window manager does
screenshot box
tap event1 BTN_SOUTH
wait_launcher
check "box: A answers it, and the game starts" games_started 1

# A controller service's list of controllers to leave alone is honoured.
rm -f "$STARTED"
start_controller_launcher SDL_GAMECONTROLLER_IGNORE_DEVICES=0x045e/0x028e
check "ignored: the dialog appears" wait_controller_dialog
sleep 0.3
tap event1 BTN_EAST
check "a pad the environment rules out does nothing" \
    nothing_within "$QUIET_SECONDS" not kill -0 "$launcher_pid"
press_key Escape
wait_launcher
finish
