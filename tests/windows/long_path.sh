#!/usr/bin/env bash
# The launcher in a folder whose path is 300 characters long: it shows its
# dialog, Escape ends it, and "Save and Play!" saves and starts the game.
# (Allegro's search for its libraries once copied the program's path into
# too small a buffer and crashed.) A working folder that long is refused
# by Windows and by Wine alike, so the game is in a folder of its own, the
# one the launcher is started from; started from its own folder, the
# launcher says why it cannot find the game.
. "$(dirname "$0")/lib.sh"

# Wine shows the Unix file system as drive Z:. Folders of 96 characters,
# as many as fit, then one that brings the path to exactly 300.
z_path() { echo "Z:${1//\//\\}"; }
deep="$WORK"
segment=$(printf 'Gladmere%.0s' $(seq 12))
while [ $(($(z_path "$deep" | wc -m) - 1 + 1 + ${#segment})) -lt 300 ]; do
    deep="$deep/$segment"
done
deep="$deep/$(printf 'x%.0s' $(seq $((300 - ($(z_path "$deep" | wc -m) - 1) - 1))))"
mkdir -p "$deep"
long=$(z_path "$deep")
check "the folder's path has 300 characters (${#long})" test "${#long}" -eq 300

cp "$LAUNCHER" "$deep/gladmere-launcher.exe"
LAUNCHER="$deep/gladmere-launcher.exe"
make_game "$WORK/Gladmere.exe"

escape_then_save
check "Save and Play!: the settings were saved" test -s "$SETTINGS/config.ini"
check "Save and Play!: the game of the working folder started" \
    grep -qxF "exe=$(windows_path "$WORK")\\Gladmere.exe" <<<"$(game_record)"

# Started from its own folder, with the game beside it, as a player who
# unpacked it there would: Windows keeps no working folder that long and
# starts the launcher in another one (Wine in C:\windows), where there is no
# game. The box says so, naming the folder.
make_game "$deep/Gladmere.exe"
(cd "$deep" && exec "$WINE" "$LAUNCHER" 2>"$T/stderr") &
launcher_pid=$!
check "from its own folder: the dialog appears" wait_dialog
click_save_and_play
check "from its own folder: the player is told" answer_box "Game not started" too-long
wait_launcher
check "from its own folder: status 1 (got $STATUS)" test "$STATUS" -eq 1
message=$(tr '\n' ' ' <"$T/stderr")
check "from its own folder: the box names the folder and says why ($message)" grep -qF \
    "The launcher was started from another folder than its own ($long), since no program can be started from that one: its path is too long for Windows (300 characters, of at most 258)." \
    <<<"$message"
check "from its own folder: and that the game is there" grep -qF \
    "Gladmere.exe is there, but is started only when the launcher is started from that folder." \
    <<<"$message"
check "from its own folder: the box says what to do" grep -qF \
    "Move the game's folder to a place with a shorter path" <<<"$message"
finish
