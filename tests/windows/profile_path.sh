#!/usr/bin/env bash
# A player whose profile folder is named in letters the system's code page
# (1252 here, as on Western Windows) cannot hold: config.ini lands in that
# folder under its own name, and no twin with a mangled name appears.
. "$(dirname "$0")/lib.sh"

name='Zoë Łódź 日本'
roaming="$WINEPREFIX/drive_c/users/$name/AppData/Roaming"
mkdir -p "$roaming"
"$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v AppData /t REG_EXPAND_SZ /d "C:\\users\\$name\\AppData\\Roaming" /f >/dev/null 2>&1
check "the system's code page is not UTF-8" \
    bash -c '"$WINE" reg query "HKLM\System\CurrentControlSet\Control\Nls\CodePage" /v ACP 2>/dev/null | grep -qw 1252'
touch "$T/before"

make_game "$WORK/Gladmere.exe"
let_games_go
start_launcher
check "the dialog appears" wait_dialog
click_save_and_play
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
check "config.ini is in the profile's own folder" test -s "$roaming/Tallowick/Gladmere/config.ini"
# Everything the run made anywhere in the prefix: the two settings folders
# and the file, under their names; nothing in the profile Wine made.
made=$(cd "$WINEPREFIX/drive_c" && find . -newer "$T/before" \( -name 'Tallowick' -o -name 'Gladmere' -o -name 'config.ini*' \) | sort)
check "no twin anywhere ($made)" test "$made" = "$(printf './users/%s/AppData/Roaming/Tallowick\n./users/%s/AppData/Roaming/Tallowick/Gladmere\n./users/%s/AppData/Roaming/Tallowick/Gladmere/config.ini' "$name" "$name" "$name")"
check "the game started all the same" grep -q '^exe=.*\\Gladmere.exe$' <<<"$(game_record)"
finish
