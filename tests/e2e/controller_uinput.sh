#!/usr/bin/env bash
# The controller as the kernel itself presents one: a gamepad made with
# uinput, where the machine has /dev/uinput (most test machines and
# containers have not, and the test is skipped there; controller.sh plays
# the kernel's side instead). The D-pad moves the outline, A switches, B
# closes without saving.
. "$(dirname "$0")/lib.sh"

if [ ! -w /dev/uinput ]; then
    echo "skipped: no /dev/uinput to make a gamepad with on this machine"
    exit 77
fi

coproc PAD { "$UINPUT_PAD"; }
read -r -t 10 ready node <&"${PAD[0]}"
if [ "$ready" != ready ]; then
    echo "skipped: /dev/uinput made no device here"
    exit 77
fi
pad() { printf '%s\n' "$@" >&"${PAD[1]}"; }

make_game "$WORK/Gladmere.exe"
start_launcher
check "the dialog appears" wait_dialog
xdotool windowfocus --sync "$WIN"
check "the launcher may read the pad ($node)" test -r "$node"
sleep 0.5
pad "abs ABS_HAT0Y 1" syn "abs ABS_HAT0Y 0" syn
check "the D-pad moves the outline to Fullscreen" eventually marked Fullscreen 20 50 95 15
screenshot dpad
pad "abs ABS_HAT0Y 1" syn "abs ABS_HAT0Y 0" syn "key BTN_SOUTH 1" syn "key BTN_SOUTH 0" syn
check "A switches OpenGL on" eventually opengl_set
pad "key BTN_EAST 1" syn "key BTN_EAST 0" syn
wait_launcher
check "B: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "B: nothing saved" test ! -e "$SETTINGS/config.ini"
check "B: no game started" no_game_started
finish
