#!/usr/bin/env bash
# Saves that cannot replace config.ini on Windows: held open by another
# program that lets nobody delete or replace it (an editor, a virus
# scanner), or marked read-only by the player. Each time the player is told
# in the "Settings not saved" box, the old file stays as it was, byte for
# byte, and the game starts all the same.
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

cp "$T/before.ini" "$SETTINGS/config.ini"
mkdir -p "$T/holder"
(cd "$T/holder" && exec "$WINE" "$HOLDER" "$(windows_path "$SETTINGS/config.ini")") &
within 10 test -e "$T/holder/held"
check "another program holds config.ini" test -e "$T/holder/held"
save_refused "held open"
touch "$T/holder/release"

# Wine shows a file without write permission as read-only to Windows
# programs.
chmod a-w "$SETTINGS/config.ini"
check "config.ini is read-only" bash -c "\"$WINE\" cmd /c attrib \"$(windows_path "$SETTINGS/config.ini")\" | grep -q '^ *A* *R'"
save_refused "read-only"
finish
