#!/usr/bin/env bash
# A config.ini edited by hand in a Windows editor, with CR LF line ends: the
# dialog shows its choices, a save keeps what the dialog does not show, and
# a second save does not change a byte.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
let_games_go
mkdir -p "$SETTINGS"
printf '%s\r\n' '; tuned by hand' '[gfx]' 'fullscreen = false' 'force_opengl=true' \
    'linear_filtering=False' 'screen_w=1024' 'screen_h=576' '' '[audio]' 'reverb=0' \
    'music_volume=0.25' '' '[input]' 'key_left=30' '' '[miscellaneous]' 'language=fr' \
    >"$SETTINGS/config.ini"

presets_every_control() { # label
    check "$1: Windowed is set" windowed_set
    check "$1: Fullscreen is clear" not fullscreen_set
    check "$1: OpenGL is set" opengl_set
    check "$1: Linear Filter is clear (only lower-case true counts)" not linear_filter_set
    check "$1: Reverb is clear" not reverb_set
}

start_launcher
check "first: the dialog appears" wait_dialog
screenshot hand-edited
presets_every_control first
click_save_and_play
wait_launcher
check "first: status 0 (got $STATUS)" test "$STATUS" -eq 0
cp "$SETTINGS/config.ini" "$T/first.ini"
check "first save: every line ends in CR LF" crlf_only "$T/first.ini"
for line in fullscreen=false force_opengl=true linear_filtering=false screen_w=1024 \
    screen_h=576 reverb=false music_volume=0.25 key_left=30 language=fr; do
    check "first save: $line" grep -qx "$line"$'\r' "$T/first.ini"
done
check "first save: the comment is gone" not grep -q 'tuned by hand' "$T/first.ini"

start_launcher
check "second: the dialog appears" wait_dialog
presets_every_control second
click_save_and_play
wait_launcher
check "second save: byte-identical to the first" cmp "$T/first.ini" "$SETTINGS/config.ini"

# The stored size is the preselected entry: the one below it, picked by
# keyboard, is the next larger size, where below "Default" it would have
# been the smallest.
start_launcher
check "third: the dialog appears" wait_dialog
check "third: a click opens the list" opens_window click_at 120 123
screenshot_screen mode-choice-open
check "third: Down and Return close it" closes_window xdotool key Down Return
screenshot mode-picked
click_save_and_play
wait_launcher
check "the entry after the preselected 1024x576 was picked" \
    grep -qx $'screen_w=1280\r' "$SETTINGS/config.ini"
finish
