#!/usr/bin/env bash
# The controller as the kernel itself presents one: gamepads made with
# uinput (tests/e2e/uinput_pad.cpp), their real event nodes in /dev/input.
# Machines without /dev/uinput run this in a VM with Debian's kernel
# (tests/vm/with-uinput.sh); controller.sh plays the kernel's side with a
# stand-in for everything else.
#
# What the stand-in cannot show: the state the kernel reports of a button
# already down when the launcher opens the node, a node the kernel makes
# while the dialog is open, and buttons held down for a while, which the
# kernel reports once and never repeats.
. "$(dirname "$0")/lib.sh"

if [ ! -w /dev/uinput ]; then
    echo "skipped: no /dev/uinput to make a gamepad with on this machine"
    exit 77
fi

# A gamepad made with uinput, and the node the kernel made for it.
declare -A writer node
plug() { # name
    local fd
    mkfifo "$T/$1.in"
    "$UINPUT_PAD" <"$T/$1.in" >"$T/$1.out" 2>&1 &
    exec {fd}>"$T/$1.in"
    writer[$1]=$fd
    within 10 grep -q '^ready ' "$T/$1.out" || return 1
    node[$1]=$(sed -n 's/^ready //p' "$T/$1.out")
}
unplug() { # name
    exec {writer[$1]}>&-
}
events() { # name, then events as uinput_pad takes them
    printf '%s\n' "${@:2}" >&"${writer[$1]}"
}
pad() { events pad "$@"; }

if ! plug pad; then
    echo "skipped: /dev/uinput made no device here: $(cat "$T/pad.out")"
    exit 77
fi
# A button pressed and held that long, then let go.
hold() { # button seconds
    pad "key $1 1" syn
    sleep "$2"
    pad "key $1 0" syn
}
boxes_shown() { # title
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}
box_shown() { [ "$(boxes_shown "Settings not saved")" -ge 1 ]; }
# The focus on WIN, as the window manager gives it; a window already gone
# would have xdotool wait for ever.
focus() { timeout 5 xdotool windowfocus --sync "$WIN"; }
# So would import, for a picture of it.
shot() { # name
    mkdir -p "$SHOTS"
    timeout 10 import -window "$WIN" "$SHOTS/$1.png"
}

make_game "$WORK/Gladmere.exe"
# The game tells which files it was given open.
cat >>"$WORK/Gladmere.exe" <<SCRIPT
ls -l /proc/\$\$/fd/ >"$T/game-fds"
SCRIPT

# A is down already as the dialog appears (the library's Play, pressed with
# it): the kernel reports it down when the launcher opens the node, and its
# release does nothing.
pad "key BTN_SOUTH 1" syn
start_launcher
check "the dialog appears" wait_dialog
focus
check "the launcher may read the pad (${node[pad]})" test -r "${node[pad]}"
sleep 0.5
pad "key BTN_SOUTH 0" syn
check "A held as the dialog appeared does nothing" nothing_within "$QUIET_SECONDS" not no_marks
check "OpenGL is as it was" not opengl_set
pad "abs ABS_HAT0Y 1" syn "abs ABS_HAT0Y 0" syn
check "the D-pad moves the outline to Fullscreen" eventually at Fullscreen
shot dpad
pad "abs ABS_HAT0Y 1" syn "abs ABS_HAT0Y 0" syn "key BTN_SOUTH 1" syn "key BTN_SOUTH 0" syn
check "A switches OpenGL on" eventually opengl_set

# A second pad plugged in while the dialog is open: the kernel makes its
# node now.
check "a second pad is made" plug second
sleep 0.5
events second "key BTN_TR 1" syn "key BTN_TR 0" syn
check "the pad plugged in meanwhile (${node[second]}) works: RB steps to Linear Filter" \
    eventually at Linear-Filter
unplug second

pad "key BTN_EAST 1" syn "key BTN_EAST 0" syn
wait_launcher
check "B: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "B: nothing saved" test ! -e "$SETTINGS/config.ini"
check "B: no game started" no_game_started

# Held buttons and a box: the settings folder cannot be made, so Start
# brings "Settings not saved". Start still held as the box appears does not
# answer it, nor does its release; A held on the box answers it once.
touch "$T/blocker"
export XDG_CONFIG_HOME="$T/blocker/.config"
start_launcher
check "box: the dialog appears" wait_dialog
focus
sleep 0.3
pad "key BTN_START 1" syn
check "Start: the player is told" wait_window "Settings not saved"
focus
shot box
sleep 1.5
check "Start held on: one box, still shown (got $(boxes_shown "Settings not saved"))" \
    test "$(boxes_shown "Settings not saved")" -eq 1
pad "key BTN_START 0" syn
check "Start let go: the box stays" nothing_within "$QUIET_SECONDS" not box_shown
check "no game yet" test ! -e "$STARTED"
hold BTN_SOUTH 1.5
wait_launcher
check "A held 1.5 s on the box answers it once: one game started" games_started 1
check "the game got no input device open" not grep -q /dev/input "$T/game-fds"

# Start held on the box answers it once too.
rm -f "$STARTED"
start_launcher
check "again: the dialog appears" wait_dialog
focus
sleep 0.3
pad "key BTN_START 1" syn "key BTN_START 0" syn
check "again: the player is told" wait_window "Settings not saved"
focus
hold BTN_START 1.5
wait_launcher
check "Start held 1.5 s on the box answers it once: one game started" games_started 1
finish
