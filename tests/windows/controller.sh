#!/usr/bin/env bash
# The Windows launcher driven by a game controller alone, through XInput:
# the D-pad or the stick moves the focus with its yellow mark, A switches
# and picks, B closes without saving, Start saves and plays, A answers a
# box; a button held as the dialog appears, and a controller pulled out
# while held, do nothing; xinput9_1_0 stands in when xinput1_4 is missing,
# and without either the keyboard still works.
#
# These machines have no game controller, so XInput itself is played by a
# stand-in (tests/win32/xinput_standin.c): copied into the prefix's system
# folder under XInput's names, with Wine told to prefer it to its own, it
# answers the launcher's calls from a script of states the test writes, one
# line per call (see its first lines). The launcher's loading of XInput,
# its polling and its keys run as on a player's machine; only the
# controller is played. Wine's own XInput, with no controller, is tried
# first.
. "$(dirname "$0")/lib.sh"

. "$(dirname "$0")/xinput_lib.sh"

make_game "$WORK/Gladmere.exe"
let_games_go

# Wine's own XInput, with no controller at all: the dialog appears and the
# keyboard drives it.
start_launcher
check "Wine's XInput: the dialog appears" wait_dialog
sleep 0.5
press_key Down
check "Wine's XInput: the keyboard moves the focus" eventually at Fullscreen
press_key Escape
wait_launcher
check "Wine's XInput: Escape closes (status $STATUS)" test "$STATUS" -eq 0

# The stand-in, with no controller in any slot: each empty slot is asked
# every couple of seconds, never at the connected pace.
xinput_as xinput1_4
start_launcher
check "no controller: the dialog appears" wait_dialog
asked_at_least() { [ "$(calls_of "$1")" -ge "$2" ]; } # slot, calls
within 10 asked_at_least 0 3
gap=$(shortest_gap 0)
check "no controller: each slot asked only every two seconds (shortest gap ${gap} ms)" \
    test "$gap" -ge 1500
press_key Escape
wait_launcher
afresh

# A pad whose A is still down from the library's Play and whose stick
# drifts: a starting point, not a press.
play 0 "A lx=9000"
start_launcher
check "the dialog appears" wait_dialog
sleep 0.5
check "the connected slot is asked about sixty times a second ($(calls_of 0) in the first half second)" \
    test "$(calls_of 0)" -ge 10
play 0 "lx=8000" "lx=9500" ""
check "A held as the dialog appeared, and a drifting stick, do nothing" \
    nothing_within "$QUIET_SECONDS" not no_marks
check "OpenGL is as it was" not opengl_set

tap 0 DOWN
check "the D-pad moves the focus to Fullscreen" eventually at Fullscreen
screenshot dpad-fullscreen
play 0 "ly=-30000" ""
check "the stick moves it on to OpenGL" eventually at OpenGL
screenshot stick-opengl
tap 0 A
check "A switches OpenGL on" eventually opengl_set
tap 0 RB
check "RB steps as Tab, to Linear Filter" eventually at Linear-Filter
tap 0 LB
check "LB steps back as Shift+Tab" eventually at OpenGL
tap 0 LEFT
check "left moves back too, to Fullscreen" eventually at Fullscreen
tap 0 DOWN
tap 0 DOWN
check "two taps, two steps: on to Linear Filter" eventually at Linear-Filter

# The open list: the D-pad moves its highlight, A picks.
tap 0 DOWN
check "down to the Mode choice" eventually at Mode
check "A opens the list" opens_window tap 0 A
tap 0 DOWN
screenshot_screen list-open
check "A picks the entry and closes the list" closes_window tap 0 A
check "the dialog is still shown" xdotool search --onlyvisible --name "^Gladmere Launcher\$" >/dev/null
screenshot list-picked

# A second controller, plugged in now in the last of XInput's four slots,
# mirroring the first as a system's virtual pad does: a press on both moves
# the focus once. Empty slots are
# asked every two seconds, so it is seen within that.
play 3 ""
check "the controller plugged in is seen" within 5 played_all 3
play 0 RIGHT ""
play 3 RIGHT ""
check "two mirrored pads move the focus one step, to Reverb" eventually at Reverb
check "and only one" nothing_within "$QUIET_SECONDS" not at Reverb
tap 3 RB
check "the pad plugged in while the dialog was open works" eventually at Save-and-Play
tap 3 LB
check "back to Reverb" eventually at Reverb

# Held, a direction repeats; pulled out while held, it stops at once.
play 3 RIGHT
sleep 1
check "a held direction repeats" not at Save-and-Play
play 3 unplugged
within 2 played_all 3
screenshot unplugged
sleep 0.2
# Each look takes a new picture: a held direction steps every eighth of a
# second, so one unplugged but not let go would change it within the wait.
before=$(window_picture "$WIN")
check "unplugged while held: nothing more happens" \
    nothing_within "$QUIET_SECONDS" picture_changed "$WIN" "$before"

# While another program's window has the focus the controller does nothing
# in the dialog.
xmessage -name other "another program" &
other_pid=$!
other=$(timeout 20 xdotool search --sync --onlyvisible --name '^other$' | head -n 1)
[ -n "$other" ] || echo "another program's window did not appear (xmessage)" >&2
timeout 10 xdotool windowfocus --sync "${other:-none}" ||
    echo "another program's window did not get the focus" >&2
focus_elsewhere() { [ "$(timeout 5 xdotool getwindowfocus)" != "$WIN" ]; }
check "another program's window has the focus" within 5 focus_elsewhere
# Wine hears of it from the X server a moment later.
sleep 0.3
tap 0 START
check "another program has the focus: the dialog stays" \
    nothing_within "$QUIET_SECONDS" not kill -0 "$launcher_pid"
kill "$other_pid"
wait "$other_pid" 2>/dev/null
timeout 10 xdotool windowfocus --sync "$WIN" || echo "the dialog did not get the focus back" >&2
sleep 0.3

# Start saves and plays, wherever the focus is.
tap 0 START
wait_launcher
check "Start: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "Start saves" grep -qx $'force_opengl=true\r' "$SETTINGS/config.ini"
check "the entry picked in the list is saved" grep -qx $'screen_w=1920\r' "$SETTINGS/config.ini"
check "Start starts the game" grep -q '^exe=' <<<"$(game_record)"

# B closes without saving.
afresh
play 0 ""
start_launcher
check "B: the dialog appears" wait_dialog
within 5 played_all 0
tap 0 B
wait_launcher
check "B: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "B: nothing saved" test ! -e "$SETTINGS/config.ini"
check "B: no game started" no_game_started

# Start held as the dialog appears does nothing either.
afresh
play 0 START
start_launcher
check "Start held: the dialog appears" wait_dialog
within 5 played_all 0
play 0 ""
check "Start held as the dialog appeared, let go: no game" no_game_started
check "Start held: nothing saved" test ! -e "$SETTINGS/config.ini"
check "Start held: the dialog stays" kill -0 "$launcher_pid"
press_key Escape
wait_launcher

# xinput1_4 missing, as on Windows 7: xinput9_1_0 serves.
xinput_as xinput9_1_0
afresh
play 0 ""
start_launcher
check "xinput9_1_0: the dialog appears" wait_dialog
within 5 played_all 0
tap 0 DOWN
check "xinput9_1_0: the D-pad moves the focus" eventually at Fullscreen
screenshot xinput9_1_0
tap 0 B
wait_launcher
check "xinput9_1_0: B closes (status $STATUS)" test "$STATUS" -eq 0

# No XInput at all: the dialog and its keyboard are as they were.
xinput_as none
start_launcher
check "no XInput: the dialog appears" wait_dialog
sleep 0.5
press_key Down
check "no XInput: the keyboard moves the focus" eventually at Fullscreen
press_key Escape
wait_launcher
check "no XInput: Escape closes (status $STATUS)" test "$STATUS" -eq 0
check "no XInput: nothing saved" test ! -e "$SETTINGS/config.ini"

# A box is answered with A: the settings folder lies on a drive that is not
# there.
xinput_as xinput1_4
afresh
"$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v AppData /t REG_EXPAND_SZ /d 'Q:\Users\Player\AppData\Roaming' /f >/dev/null
play 0 ""
start_launcher
check "box: the dialog appears" wait_dialog
within 5 played_all 0
tap 0 START
check "box: the player is told" wait_window "Settings not saved"
screenshot box
tap 0 A
wait_launcher
check "box: A answers it, and the game starts" grep -q '^exe=' <<<"$(game_record)"
finish
