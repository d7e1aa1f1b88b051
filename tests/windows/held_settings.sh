#!/usr/bin/env bash
# config.ini held open by another program (a virus scanner or a sync tool
# for a moment, an editor or a backup for longer), in each of the ways such
# a program lets others share it. A moment's hold is waited out and the save
# goes through. A hold through the save leaves the old file as it was, byte
# for byte, the player is told that another program is using it, and the
# game starts all the same; but a program that lets others delete the file
# lets the save replace it. A file held while the launcher starts cannot be
# read, and is not replaced in that run even once it is let go: the dialog
# showed the defaults, not the player's settings.
. "$(dirname "$0")/lib.sh"

mkdir -p "$SETTINGS"
# The player's own settings, none of the dialog's at its default.
printf '%s\r\n' '[gfx]' 'fullscreen=false' 'screen_w=1920' 'screen_h=1080' 'force_opengl=true' \
    'linear_filtering=false' '[audio]' 'reverb=false' >"$T/players.ini"
make_game "$WORK/Gladmere.exe"
let_games_go
config=$(windows_path "$SETTINGS/config.ini")

# The holder (tests/win32/holder.cpp) on config.ini, sharing it as asked;
# with milliseconds, it lets go that long after the save began (told so by
# the file "saving", or seeing the save's new file). Waits until it holds
# the file.
hold() { # share [milliseconds]
    rm -rf "$T/holder"
    mkdir -p "$T/holder"
    (cd "$T/holder" && exec "$WINE" "$HOLDER" "$config" "$@") &
    holder_pid=$!
    within 20 test -e "$T/holder/held"
}
let_go() {
    touch "$T/holder/release"
    wait "$holder_pid"
}

fresh_start() { # label
    cp "$T/players.ini" "$SETTINGS/config.ini"
    rm -f "$WORK/record"
    start_launcher
    check "$1: the dialog appears" wait_dialog
}

# Nothing of the save's beside config.ini.
nothing_left() { # label
    check "$1: nothing left beside config.ini ($(ls -A "$SETTINGS" | tr "\n" " "))" \
        test "$(ls -A "$SETTINGS")" = config.ini
}

# The save's outcome as the player meets it; the file is the caller's to
# check.
the_game_started() { # label
    wait_launcher
    check "$1: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the game started" grep -q '^exe=.*\\Gladmere.exe$' <<<"$(game_record)"
}

# Saved, with the player's other settings.
saved() { # label
    check "$1: no box" not grep -q 'Settings not saved' "$T/stderr"
    check "$1: the choice saved" grep -qx $'fullscreen=true\r' "$SETTINGS/config.ini"
    check "$1: the player's other settings kept" grep -qx $'screen_w=1920\r' "$SETTINGS/config.ini"
}

for share in none rw rwd; do
    label="held by a program sharing it as '$share' for a moment"
    fresh_start "$label"
    check "$label: the program holds config.ini" hold "$share" 600
    click_fullscreen
    click_save_and_play
    touch "$T/holder/saving"
    the_game_started "$label"
    nothing_left "$label"
    saved "$label"
    let_go

    label="held by a program sharing it as '$share' through the save"
    fresh_start "$label"
    check "$label: the program holds config.ini" hold "$share"
    click_fullscreen
    click_save_and_play
    # A program that lets others delete the file lets them replace it: the
    # old file, under another name, goes once the program lets go.
    if [ "$share" = rwd ]; then
        the_game_started "$label"
        saved "$label"
        let_go
        nothing_left "$label"
        continue
    fi
    check "$label: the player is told" answer_box "Settings not saved" "held-$share"
    the_game_started "$label"
    nothing_left "$label"
    # Shared with nobody, it cannot even be read to see whether it changed.
    if [ "$share" = none ]; then
        why="the settings file is there but could not be read (another program is using it), so it was left as it is"
    else
        why="the settings file could not be replaced (another program is using it)"
    fi
    check "$label: the box says why ($(cat "$T/stderr"))" grep -qF \
        "Settings not saved: Your choices could not be saved: $why." "$T/stderr"
    check "$label: the old file is byte-identical" cmp "$T/players.ini" "$SETTINGS/config.ini"
    let_go
done

# Held while the launcher starts, let go before the save: the dialog shows
# the defaults, and saving them would put them over the player's settings.
label="held at start-up"
cp "$T/players.ini" "$SETTINGS/config.ini"
rm -f "$WORK/record"
check "$label: the program holds config.ini" hold none
start_launcher
check "$label: the dialog appears" wait_dialog
check "$label: the dialog shows the defaults" fullscreen_set
let_go
click_save_and_play
check "$label: the player is told" answer_box "Settings not saved" held-at-start-up
the_game_started "$label"
nothing_left "$label"
check "$label: the box says why ($(cat "$T/stderr"))" grep -qF \
    "Settings not saved: Your choices could not be saved: the settings file is there, but it could not be read when the launcher started (another program is using it), so it was left as it is." \
    "$T/stderr"
check "$label: the old file is byte-identical" cmp "$T/players.ini" "$SETTINGS/config.ini"
finish
