#!/usr/bin/env bash
# Saves that cannot replace config.ini on Windows because the player may not
# change it: marked read-only, or refused by the system. Each time the player
# is told in the "Settings not saved" box, in words that say so rather than
# that another program is using the file (held_settings.sh), the old file
# stays as it was, byte for byte, and the game starts all the same.
. "$(dirname "$0")/lib.sh"

mkdir -p "$SETTINGS"
printf '[gfx]\r\nfullscreen=false\r\nscreen_w=1280\r\nscreen_h=720\r\n' >"$T/before.ini"
make_game "$WORK/Gladmere.exe"
let_games_go

# The player changes a setting, saves and answers the box.
save_refused() { # what, reason
    rm -f "$WORK/record"
    start_launcher
    check "$1: the dialog appears" wait_dialog
    click_fullscreen
    click_save_and_play
    check "$1: the player is told" answer_box "Settings not saved" "${1// /-}"
    wait_launcher
    check "$1: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the old file is byte-identical" cmp "$T/before.ini" "$SETTINGS/config.ini"
    check "$1: no temporary left beside it" test "$(ls -A "$SETTINGS")" = config.ini
    check "$1: the game started all the same" grep -q '^exe=.*\\Gladmere.exe$' <<<"$(game_record)"
}

# A file the system lets nobody change: Linux's immutable flag, which Wine
# reports to Windows programs as a denied access. Taken off again whatever
# ends the test, or the prefix could not be removed.
eval "$(declare -f e2e_cleanup | sed '1s/^e2e_cleanup/prefix_cleanup/')"
e2e_cleanup() {
    chattr -i "$SETTINGS/config.ini" 2>/dev/null
    prefix_cleanup
}
cp "$T/before.ini" "$SETTINGS/config.ini"
if chattr +i "$SETTINGS/config.ini" 2>/dev/null; then
    save_refused "not to be changed"
    chattr -i "$SETTINGS/config.ini"
    check "not to be changed: the box says why ($(cat "$T/stderr"))" grep -qF \
        "Settings not saved: Your choices could not be saved: the settings file could not be replaced (you do not have permission)." \
        "$T/stderr"
else
    skip "not to be changed: this file system or user cannot make a file immutable (chattr +i)"
fi

# Wine shows a file without write permission as read-only to Windows
# programs.
chmod a-w "$SETTINGS/config.ini"
check "config.ini is read-only" bash -c "\"$WINE\" cmd /c attrib \"$(windows_path "$SETTINGS/config.ini")\" | grep -q '^ *A* *R'"
save_refused "read-only"
check "read-only: the box says why ($(cat "$T/stderr"))" grep -qF \
    "Settings not saved: Your choices could not be saved: the settings file could not be replaced (it is read-only)." \
    "$T/stderr"
finish
