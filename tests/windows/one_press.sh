#!/usr/bin/env bash
# One press, one act, for the Windows build under Wine (the keyboard's
# cases: ../e2e/one_press_cases.sh), without a window manager or under the
# one named (openbox). Then a controller's buttons held on the box: A or
# Start held answers it once, and Start held from the dialog's save into
# the box answers nothing until pressed again.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"
let_games_go
forget_game() { rm -f "$WORK/record"; }
one_game_started() { grep -q '^exe=.*\\Gladmere.exe$' <<<"$(game_record)"; }
. "$(dirname "$0")/../e2e/one_press_cases.sh"

# The controller: XInput played by the stand-in of tests/win32 (how:
# controller.sh), one state per poll, sixty a second.
. "$(dirname "$0")/xinput_lib.sh"
xinput_as xinput1_4
held() { # button, polls
    local i
    for ((i = 0; i < $2; i++)); do play 0 "$1"; done
    play 0 ""
}
for button in A START; do
    rm -f "$SCRIPTS/pad0"
    play 0 ""
    start_read_only "$button held on the box"
    press_key Return
    check "$button held on the box: the box shows" the_box_shows
    held "$button" 90
    one_box_then_the_game "$button held on the box"
done

rm -f "$SCRIPTS/pad0"
play 0 ""
start_read_only "START held into the box"
held START 90
check "START held into the box: the box shows" the_box_shows
sleep 1
check "START held into the box: the box still shows once let go" box_showing
held A 3
one_box_then_the_game "START held into the box"
finish
