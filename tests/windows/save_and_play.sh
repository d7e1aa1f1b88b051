#!/usr/bin/env bash
# "Save and Play!" on Windows: in a fresh profile the folders are made and
# config.ini holds the defaults with CR LF line ends; the game the working
# directory holds is started in that directory with the launcher's
# environment, and the launcher does not wait for it. A game missing or
# damaged is named in the "Game not started" box, with where it was looked
# for or found.
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
work=$(windows_path "$WORK")
sed 's/$/\r/' "$here/../defaults.ini" >"$T/defaults-crlf.ini"

check "a fresh profile: no Tallowick folder yet" test ! -e "$APPDATA_DIR/Tallowick"
make_game "$WORK/Gladmere.exe"
make_game "$WORK/GladmereDemo.exe"
export LAUNCHER_TEST_MARKER=from-launcher
start_launcher
check "defaults: the dialog appears" wait_dialog
click_save_and_play
wait_launcher
unset LAUNCHER_TEST_MARKER
check "defaults: status 0 (got $STATUS)" test "$STATUS" -eq 0
# Only now may the game go on: had the launcher waited for it, it would
# have given up waiting and said so in its record.
let_games_go
record=$(game_record)
check "defaults: config.ini holds the defaults, every line ended by CR LF" \
    cmp "$T/defaults-crlf.ini" "$SETTINGS/config.ini"
check "defaults: nothing else in the settings folder" test "$(ls -A "$SETTINGS")" = config.ini
check "defaults: the full game from the working directory started ($record)" \
    grep -qxF "exe=$work\\Gladmere.exe" <<<"$record"
check "defaults: in the launcher's working directory" grep -qxF "cwd=$work" <<<"$record"
check "defaults: with the launcher's environment" grep -qx "marker=from-launcher" <<<"$record"
check "defaults: without the toolkit's scheme" grep -qx "scheme=(unset)" <<<"$record"
check "defaults: without arguments" grep -qx "args=0" <<<"$record"
check "defaults: the launcher did not wait for it" grep -qx "waited=no" <<<"$record"

# Only the demo there: it is the one started. The toolkit, given a scheme,
# puts it into the environment for programs it starts; the game gets the
# environment the launcher got.
rm -f "$WORK"/*
make_game "$WORK/GladmereDemo.exe"
let_games_go
start_launcher -scheme plastic
wait_dialog && click_save_and_play
wait_launcher
check "demo only: status 0 (got $STATUS)" test "$STATUS" -eq 0
record=$(game_record)
check "demo only: the demo started ($record)" grep -qxF "exe=$work\\GladmereDemo.exe" <<<"$record"
check "demo only: without the toolkit's scheme" grep -qx "scheme=(unset)" <<<"$record"

# Neither there: the player is told, and the launcher ends with status 1.
rm -f "$WORK"/*
start_launcher
wait_dialog && click_save_and_play
check "no game: the player is told" answer_box "Game not started" no-game
wait_launcher
check "no game: status 1 (got $STATUS)" test "$STATUS" -eq 1
check "no game: nothing started" no_game_started
check "no game: the box names both programs and the folder ($(cat "$T/stderr"))" grep -qF \
    "Game not started: Neither Gladmere.exe nor GladmereDemo.exe is in the folder the launcher was started from ($work)." \
    "$T/stderr"

# A damaged Gladmere.exe (text under the program's name): the player is told
# what is wrong with it and where it lies.
printf 'not a program\r\n' >"$WORK/Gladmere.exe"
start_launcher
wait_dialog && click_save_and_play
check "damaged game: the player is told" answer_box "Game not started" damaged-game
wait_launcher
check "damaged game: status 1 (got $STATUS)" test "$STATUS" -eq 1
check "damaged game: the box names the program and where it lies ($(cat "$T/stderr"))" grep -qF \
    "Game not started: Gladmere.exe could not be started: it is not a program this system can run ($work\\Gladmere.exe)." \
    "$T/stderr"
finish
