#!/usr/bin/env bash
# The folder where Windows keeps the player's application data (%APPDATA%)
# cannot be reached: it lies on a drive that is not there, as a network
# drive not connected or a disk taken out would leave it. The launcher then
# has no settings folder: the dialog appears all the same, and "Save and
# Play!" says which folder it could not find and why, and starts the game.
. "$(dirname "$0")/lib.sh"

# No drive Q: in the prefix.
check "drive Q: is not there" test ! -e "$WINEPREFIX/dosdevices/q:"
"$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v AppData /t REG_EXPAND_SZ /d 'Q:\Users\Player\AppData\Roaming' /f >/dev/null
make_game "$WORK/Gladmere.exe"
let_games_go

start_launcher
check "the dialog appears" wait_dialog
click_save_and_play
check "the player is told" answer_box "Settings not saved" unreachable
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
check "the box names the folder and why ($(cat "$T/stderr"))" grep -qF \
    'Settings not saved: Your choices could not be saved: the launcher could not find your settings folder, Q:\Users\Player\AppData\Roaming\Tallowick\Gladmere, because the folder it belongs in, Q:\Users\Player\AppData\Roaming, cannot be reached (it does not exist).' \
    "$T/stderr"
check "the game started all the same" grep -q '^exe=.*\\Gladmere.exe$' <<<"$(game_record)"
check "no settings folder made elsewhere" test ! -e "$APPDATA_DIR/Tallowick"
finish
