#!/usr/bin/env bash
# Saves that cannot be done: the player is told why in a box titled
# "Settings not saved", the file stays exactly as it was, and after the box
# the game starts as usual.
. "$(dirname "$0")/lib.sh"

make_unlimited_game "$WORK/Gladmere.exe"

# The player changes a setting, saves and answers the box.
change_save_and_answer() { # what, reason
    click_fullscreen
    click_save_and_play
    check "$1: the player is told" answer_box "Settings not saved" "${1// /-}"
    wait_launcher
    check "$1: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the game started after the box" games_started 1
    check "$1: the reason on standard error" grep -qF "Your choices could not be saved: $2." "$T/stderr"
}

# A config.ini the player has made read-only is not replaced.
mkdir -p "$SETTINGS"
printf '[gfx]\nfullscreen=false\nscreen_w=1366\nscreen_h=768\n' >"$SETTINGS/config.ini"
chmod 0444 "$SETTINGS/config.ini"
cp -p "$SETTINGS/config.ini" "$T/before.ini"
start_launcher
check "read-only: the dialog appears" wait_dialog
change_save_and_answer "read-only" "the settings file could not be replaced (it is read-only)"
check "read-only: the file is byte-identical" cmp "$T/before.ini" "$SETTINGS/config.ini"
check "read-only: and still read-only" test "$(stat -c %a "$SETTINGS/config.ini")" = 444
check "read-only: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini

# Too few descriptors for Allegro to start: one for the toolkit's connection
# to the display and one more. The dialog shows the defaults, and with no
# settings folder known nothing is written anywhere.
# AddressSanitizer opens descriptors of its own at start and cannot start
# the launcher with so few: the case needs the ordinary build.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    skip "no Allegro: the sanitizer needs more descriptors than the case leaves"
else
    rm -rf "$HOME" "$STARTED"
    mkdir -p "$HOME"
    (
        cd "$WORK" || exit 1
        lowest_free=0
        while [ -e "/proc/$BASHPID/fd/$lowest_free" ]; do
            lowest_free=$((lowest_free + 1))
        done
        exec prlimit --nofile=$((lowest_free + 2)):1024 "$LAUNCHER" 2>"$T/stderr"
    ) &
    launcher_pid=$!
    check "no Allegro: the dialog appears" wait_dialog
    check "no Allegro: it did not start" test ! -e "$XDG_CONFIG_HOME"
    check "no Allegro: the defaults show" fullscreen_set
    change_save_and_answer "no Allegro" "the launcher could not find your settings folder, because the game library did not start"
    check "no Allegro: nothing was written" test -z "$(find "$HOME" -path "$HOME/.fltk" -prune -o -type f -print)"
fi

# A player (an account of their own, not root) whose config.ini links into a
# folder every user may write to, where another user has swapped the
# settings for a link to one of the player's private files. Saving there
# would replace that file: the save is refused, and says which folder.
if [ "$(id -u)" -eq 0 ]; then
    player=65534
    intruder=54322
    rm -rf "$HOME" "$STARTED"
    mkdir -p "$SETTINGS" "$T/games"
    chmod 0755 "$T"
    chmod 0777 "$T/games"
    printf 'the player'"'"'s own notes\n' >"$HOME/notes.txt"
    chmod 0600 "$HOME/notes.txt"
    ln -s "$HOME/notes.txt" "$T/games/gladmere.ini"
    chown -h "$intruder:$intruder" "$T/games/gladmere.ini"
    ln -s "$T/games/gladmere.ini" "$SETTINGS/config.ini"
    touch "$STARTED"
    chown -R "$player:$player" "$HOME" "$WORK" "$STARTED"
    chown -h "$player:$player" "$SETTINGS/config.ini"
    notes_before=$(stat -c '%a %U %s %Y' "$HOME/notes.txt")
    (cd "$WORK" && exec setpriv --reuid=$player --regid=$player --clear-groups "$LAUNCHER" 2>"$T/stderr") &
    launcher_pid=$!
    check "shared folder: the dialog appears" wait_dialog
    change_save_and_answer "shared folder" "other users could change the folder $T/games (everyone may write to it)"
    check "shared folder: the player's file is untouched" \
        test "$(stat -c '%a %U %s %Y' "$HOME/notes.txt")" = "$notes_before"
    check "shared folder: and holds what it held" grep -qx "the player's own notes" "$HOME/notes.txt"
    check "shared folder: both links as they were" \
        test "$(readlink "$SETTINGS/config.ini") $(readlink "$T/games/gladmere.ini")" = \
        "$T/games/gladmere.ini $HOME/notes.txt"
    check "shared folder: nothing new in it" test "$(ls -A "$T/games")" = gladmere.ini

    # Started once as root with the player's home (sudo -E) and closed with
    # Escape: no folder of root's is left in the home to lock the player out
    # of their settings, and the player's next start saves as ever.
    rm -rf "$HOME" "$STARTED"
    mkdir -p "$HOME"
    chown $player:$player "$HOME"
    start_launcher
    check "root in the player's home: the dialog appears" wait_dialog
    press_key Escape
    wait_launcher
    check "root in the player's home: nothing of the launcher's made there" \
        test -z "$(find "$HOME" -path "$HOME/.fltk" -prune -o -user root -print)"
    touch "$STARTED"
    chown $player:$player "$STARTED"
    (cd "$WORK" && exec setpriv --reuid=$player --regid=$player --clear-groups "$LAUNCHER" 2>"$T/stderr") &
    launcher_pid=$!
    check "then the player: the dialog appears" wait_dialog
    click_windowed
    check "then the player: Windowed set" eventually windowed_set
    click_save_and_play
    wait_launcher
    check "then the player: saved" grep -qx "fullscreen=false" "$SETTINGS/config.ini"
    check "then the player: the game started" games_started 1
fi
finish
