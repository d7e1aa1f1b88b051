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

# The launcher's own process, at the end of the chain bwrap starts.
launcher_itself() {
    local pid=$launcher_pid child
    while child=$(pgrep -P "$pid" | head -n 1) && [ -n "$child" ]; do pid=$child; done
    echo "$pid"
}
# The launcher holds that pipe open (its device:inode, as stat gives it).
holds_open() { # device:inode
    local fd
    for fd in /proc/"$(launcher_itself)"/fd/*; do
        [ "$(stat -L -c %d:%i "$fd" 2>/dev/null)" != "$1" ] || return 0
    done
    return 1
}
past_save_and_play() { ! at Reverb 2>/dev/null && ! at Save-and-Play 2>/dev/null; }
window_picture() { import -window "$WIN" ppm:- | md5sum; }
picture_not() { [ "$(window_picture)" != "$1" ]; }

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
# Each pad's events are read before the other's are written, as one after
# the other they would come from two devices.
plug event4 virtual_pad
check "the pad plugged in is read" read_events event4 syn
read_events event1 abs ABS_HAT0X 1 syn
read_events event4 abs ABS_HAT0X 1 syn
read_events event1 abs ABS_HAT0X 0 syn
read_events event4 abs ABS_HAT0X 0 syn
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

# Held, a direction repeats: right steps through every control in turn, on
# past Save and Play!. Pulled out while held, it stops at once: the
# launcher lets the node go, and nothing moves after.
events event4 abs ABS_HAT0X 1 syn
check "a held direction repeats: past Save and Play" \
    eventually past_save_and_play
pipe=$(stat -c %d:%i "$INPUT/event4")
check "the launcher has the pad's node open" holds_open "$pipe"
unplug event4
check "unplugged while held: the launcher lets the node go" within 10 not holds_open "$pipe"
screenshot_screen unplugged
eventually "$XPROBE" drawn "$WIN"
before=$(window_picture)
check "unplugged while held: nothing more happens" \
    nothing_within "$QUIET_SECONDS" picture_not "$before"

# A pad whose node becomes readable only a moment after it appears, as a
# desktop grants the player access to it, is taken up then.
plug --unreadable event5 xbox_style_hat
# A moment for the launcher to meet the node unreadable: should it come
# later, the case shows less, but does not fail.
sleep 0.3
chmod 0644 "$INPUT/event5"
check "a pad's node readable after it appeared: the pad is read" read_events event5 syn
before=$(window_picture)
tap event5 BTN_TR
check "and works: RB moves the focus" eventually picture_not "$before"

# While another program's window has the focus the controller does nothing
# in the dialog. The dialog's focus is on OpenGL, where A would switch it
# and Start would save and play: two clicks put it there and leave OpenGL
# on, as it was.
click_opengl
check "a click switches OpenGL off" eventually not opengl_set
click_opengl
check "a second one on again" eventually opengl_set
xmessage -name other "another program" &
other_pid=$!
other=$(xdotool search --sync --onlyvisible --name '^other$' | head -n 1)
check "another program's window has the focus" xdotool windowfocus --sync "$other"
opengl_before=$(opengl_set && echo on || echo off)
read_events event1 key BTN_SOUTH 1 syn
read_events event1 key BTN_SOUTH 0 syn
read_events event1 key BTN_START 1 syn
read_events event1 key BTN_START 0 syn
check "another program has the focus: the dialog stays" \
    nothing_within "$QUIET_SECONDS" not kill -0 "$launcher_pid"
opengl_after=$(opengl_set && echo on || echo off)
check "and A did not switch OpenGL (it was $opengl_before, it is $opengl_after)" \
    test "$opengl_after" = "$opengl_before"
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
check "again: the pad is read" read_events event1 syn
tap event1 BTN_EAST
wait_launcher
check "B: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "B: nothing saved" test ! -e "$SETTINGS/config.ini"
check "B: no game started" no_game_started

# A box is answered with A: the settings folder cannot be made.
touch "$T/blocker"
start_controller_launcher XDG_CONFIG_HOME="$T/blocker/.config"
check "box: the dialog appears" wait_controller_dialog
check "box: the pad is read" read_events event1 syn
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
