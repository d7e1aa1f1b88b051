#!/usr/bin/env bash
# A config.ini that is no settings file at all: binary garbage, 10 MB long,
# a directory, unreadable. The dialog still shows, with the defaults where
# nothing could be read, the game still starts, and nothing crashes. A file
# that could not be read is never replaced: the player is told instead.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
mkdir -p "$SETTINGS"
tail_lines=$'\n[gfx]\nfullscreen=false\nforce_opengl=true\n'

shows_defaults() { # what: the dialog as a fresh install shows it
    check "$1: Fullscreen set" fullscreen_set
    check "$1: OpenGL clear" not opengl_set
    check "$1: Linear Filter set" linear_filter_set
    check "$1: Reverb set" reverb_set
}
shows_tail() { # what: the settings of tail_lines
    check "$1: Windowed set" windowed_set
    check "$1: OpenGL set" opengl_set
}
# Save and Play!: the launcher ends normally and starts the game.
save_and_play() { # what
    rm -f "$STARTED"
    click_save_and_play
    wait_launcher
    check "$1: status 0 after saving (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the game started" games_started 1
}
# Escape: the launcher ends normally and the file is left as it was.
leave_alone() { # what
    press_key Escape
    wait_launcher
    check "$1: status 0 after Escape (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the file is untouched" cmp -s "$T/before" "$SETTINGS/config.ini"
}
# Save and Play! on a file that could not be read: the player is told, the
# game starts, the file stays as it was.
refused() { # what, reason
    rm -f "$STARTED"
    click_save_and_play
    check "$1: the player is told" answer_box "Settings not saved" "${1// /-}"
    wait_launcher
    check "$1: status 0 after saving (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the game started" games_started 1
    check "$1: the reason on standard error" grep -qF "the settings file is there but could not be read ($2), so it was left as it is" "$T/stderr"
}
# The file now is one the launcher wrote, holding the settings of tail_lines.
clean_file_with_tail() { # what
    check "$1: a clean settings file replaced it" test "$(head -n 1 "$SETTINGS/config.ini")" = "[gfx]"
    check "$1: it holds what was read" grep -qx force_opengl=true "$SETTINGS/config.ini"
    check "$1: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini
}

# Binary garbage: NUL bytes, broken UTF-8, stray brackets and line ends.
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 65536; i++) printf "%c", int(rand() * 256) }' >"$T/garbage"
cp "$T/garbage" "$SETTINGS/config.ini"
cp "$SETTINGS/config.ini" "$T/before"
start_launcher
check "garbage: the dialog appears" wait_dialog
shows_defaults garbage
leave_alone garbage

# Settings after the garbage are still found.
{ cat "$T/garbage"; printf '%s' "$tail_lines"; } >"$SETTINGS/config.ini"
start_launcher
check "garbage then settings: the dialog appears" wait_dialog
shows_tail "garbage then settings"
save_and_play "garbage then settings"
clean_file_with_tail "garbage then settings"

# 10 MB of lines the launcher does not know, then its own: no settings file
# is that large, so it is not read, and not replaced either.
{
    awk 'BEGIN { for (i = 0; i < 440000; i++) printf "unknown_%d = value %d\n", i, i }'
    printf '%s' "$tail_lines"
} >"$SETTINGS/config.ini"
cp "$SETTINGS/config.ini" "$T/before"
check "10 MB of lines: the file is over 10 MB" test "$(wc -c <"$SETTINGS/config.ini")" -gt 10000000
start_launcher
check "10 MB of lines: the dialog appears" wait_dialog
shows_defaults "10 MB of lines"
refused "10 MB of lines" "it is larger than 1 MiB"
check "10 MB of lines: the file is untouched" cmp -s "$T/before" "$SETTINGS/config.ini"
check "10 MB of lines: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini

# A single line of almost 1 MB: the language, which travels through unchanged.
{
    printf '[miscellaneous]\nversion=2\nlanguage='
    head -c 1000000 /dev/zero | tr '\0' 'E'
    printf '%s' "$tail_lines"
} >"$SETTINGS/config.ini"
start_launcher
check "one long line: the dialog appears" wait_dialog
shows_tail "one long line"
save_and_play "one long line"
clean_file_with_tail "one long line"
check "one long line: the language was kept whole" \
    test "$(grep '^language=' "$SETTINGS/config.ini" | wc -c)" -eq $((9 + 1000000 + 1))

# A directory where config.ini should be: nothing read, nothing written, and
# the directory and what it holds stay.
rm -f "$SETTINGS/config.ini"
mkdir -p "$SETTINGS/config.ini/saves"
echo keep >"$SETTINGS/config.ini/saves/slot1"
start_launcher
check "directory: the dialog appears" wait_dialog
shows_defaults directory
refused directory "it is a folder, not a file"
check "directory: still a directory with its contents" grep -qx keep "$SETTINGS/config.ini/saves/slot1"
check "directory: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini
rm -rf "$SETTINGS/config.ini"

# Unreadable (mode 000). Root reads it anyway, so as root the file's
# settings show; an ordinary player gets the defaults, and the file is kept
# for them to mend.
printf '%s' "$tail_lines" >"$SETTINGS/config.ini"
cp "$SETTINGS/config.ini" "$T/before"
chmod 000 "$SETTINGS/config.ini"
if [ "$(id -u)" -eq 0 ]; then
    start_launcher
    check "mode 000 as root: the dialog appears" wait_dialog
    shows_tail "mode 000 as root (permissions do not bind root)"
    press_key Escape
    wait_launcher

    player=65534
    chmod 0777 "$T" # the stand-in game records its start here
    chown -R "$player:$player" "$HOME" "$WORK"
    (cd "$WORK" && exec setpriv --reuid=$player --regid=$player --clear-groups "$LAUNCHER" 2>"$T/stderr") &
    launcher_pid=$!
else
    start_launcher
fi
check "mode 000: the dialog appears" wait_dialog
shows_defaults "mode 000"
refused "mode 000" "you are not allowed to read it"
check "mode 000: the file is untouched" test "$(stat -c %a "$SETTINGS/config.ini")" = 0
chmod 600 "$SETTINGS/config.ini"
check "mode 000: its settings are still there" cmp -s "$T/before" "$SETTINGS/config.ini"
check "mode 000: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini
finish
