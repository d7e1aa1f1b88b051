#!/usr/bin/env bash
# The launcher in a folder whose path is 300 characters long: it shows its
# dialog, Escape ends it, and "Save and Play!" saves and starts the game.
# (Allegro's search for its libraries once copied the program's path into
# too small a buffer and crashed.) A working folder that long is refused
# by Windows and by Wine alike, so the game is in a folder of its own, the
# one the launcher is started from.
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
finish
