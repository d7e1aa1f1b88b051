#!/usr/bin/env bash
# A game that the system will not start: the player is told what and why in
# a box titled "Game not started", and the launcher ends with status 1. The
# settings were saved before, as always.
. "$(dirname "$0")/lib.sh"

# The player presses Save and Play! and answers the box.
play_and_answer() { # what
    rm -f "$STARTED" "$SETTINGS/config.ini"
    click_save_and_play
    check "$1: the player is told" answer_box "Game not started" "${1// /-}"
    wait_launcher
    check "$1: status 1 (got $STATUS)" test "$STATUS" -eq 1
    check "$1: the settings were saved" test -s "$SETTINGS/config.ini"
}

# Copied without its permission to run.
make_game "$WORK/Gladmere.exe"
chmod -x "$WORK/Gladmere.exe"
start_launcher
check "not executable: the dialog appears" wait_dialog
play_and_answer "not executable"
check "not executable: nothing started" test "$(games_started)" -eq 0
check "not executable: the reason on standard error" grep -qF "Game not started: Gladmere.exe could not be started: it is not marked as a program that may be run ($WORK/Gladmere.exe)" "$T/stderr"

# A program for Windows on a system that cannot run it.
printf 'MZ\x90\0\3\0\0\0' >"$WORK/Gladmere.exe"
head -c 120 /dev/zero >>"$WORK/Gladmere.exe"
chmod +x "$WORK/Gladmere.exe"
if [ -d /proc/sys/fs/binfmt_misc ] && grep -qs 'MZ\|4d5a' /proc/sys/fs/binfmt_misc/* 2>/dev/null; then
    echo "SKIPPED: a Windows program (this system hands them to an emulator)"
else
    start_launcher
    check "Windows program: the dialog appears" wait_dialog
    play_and_answer "Windows program"
    check "Windows program: the reason on standard error" grep -qF "it is not a program this system can run ($WORK/Gladmere.exe)" "$T/stderr"
fi

# The folder the launcher was started from removed while the dialog is open.
rm -rf "$WORK"
mkdir -p "$WORK"
make_game "$WORK/Gladmere.exe"
start_launcher
check "folder removed: the dialog appears" wait_dialog
rm -rf "$WORK"
play_and_answer "folder removed"
check "folder removed: nothing started" test "$(games_started)" -eq 0
check "folder removed: the reason on standard error" grep -qF "the folder the launcher was started from no longer exists" "$T/stderr"
finish
