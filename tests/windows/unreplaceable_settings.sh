#!/usr/bin/env bash
# A save that cannot replace config.ini, held open by another program that
# lets nobody delete or replace it (an editor, a virus scanner): the old
# file stays as it was, byte for byte, and the game starts all the same.
. "$(dirname "$0")/lib.sh"

mkdir -p "$SETTINGS"
printf '[gfx]\r\nfullscreen=false\r\nscreen_w=1280\r\nscreen_h=720\r\n' >"$SETTINGS/config.ini"
cp "$SETTINGS/config.ini" "$T/before.ini"
mkdir -p "$T/holder"
(cd "$T/holder" && exec "$WINE" "$HOLDER" "$(windows_path "$SETTINGS/config.ini")") &
for i in $(seq 100); do
    [ -e "$T/holder/held" ] && break
    sleep 0.1
done
check "another program holds config.ini" test -e "$T/holder/held"

make_game "$WORK/Gladmere.exe"
let_games_go
start_launcher
check "the dialog appears" wait_dialog
click_fullscreen
click_save_and_play
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
check "the old file is byte-identical" cmp "$T/before.ini" "$SETTINGS/config.ini"
check "no temporary left beside it" test "$(ls -A "$SETTINGS")" = config.ini
check "the game started all the same" grep -q '^exe=.*\\Gladmere.exe$' <<<"$(game_record)"
touch "$T/holder/release"
finish
