#!/usr/bin/env bash
# "Save and Play!": the settings file written, the right game started with
# the launcher's environment and directory, and the launcher gone at once.
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

# A new account, working directory and launcher's folder for the next
# scenario: each makes the games it needs.
bin="$T/bin"
fresh() {
    rm -rf "$HOME" "$WORK" "$STARTED" "$bin" "$T"/*.pid
    mkdir -p "$HOME" "$WORK" "$bin"
}

# Defaults, with a game that keeps running: it is started once, as the
# launcher was, and the launcher does not wait for it.
fresh
make_game "$WORK/Gladmere.exe" 5
make_game "$WORK/GladmereDemo.exe"
export E2E_MARKER=from-launcher
start_launcher
check "defaults: the dialog appears" wait_dialog
click_save_and_play
wait_launcher
check "defaults: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "defaults: the game is still running when the launcher has ended" game_running Gladmere.exe
check "defaults: the file holds the defaults" cmp "$here/../defaults.ini" "$SETTINGS/config.ini"
check "defaults: one game started" games_started 1
check "defaults: the full game, with the launcher's directory and environment" \
    grep -qx "name=Gladmere.exe argv0=./Gladmere.exe cwd=$WORK marker=from-launcher" "$STARTED"
check "defaults: no temporary left beside the file" test "$(ls -A "$SETTINGS")" = config.ini
unset E2E_MARKER
kill "$(cat "$T/Gladmere.exe.pid")"

# Only the demo: it is started.
fresh
make_game "$WORK/GladmereDemo.exe"
start_launcher
wait_dialog && click_save_and_play
wait_launcher
check "demo only: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "demo only: the demo started" grep -q "^name=GladmereDemo.exe argv0=./GladmereDemo.exe " "$STARTED"

# Neither: the player is told, and the launcher ends with status 1.
fresh
start_launcher
wait_dialog && click_save_and_play
check "no game: the player is told" answer_box "Game not started" no-game
wait_launcher
check "no game: status 1 (got $STATUS)" test "$STATUS" -eq 1
check "no game: nothing started" games_started 0
check "no game: the reason on standard error" grep -qF "Game not started: Neither Gladmere.exe nor GladmereDemo.exe is in the folder the launcher was started from ($WORK)." "$T/stderr"
check "no game: the settings were still saved" test -s "$SETTINGS/config.ini"

# Started from elsewhere: the working directory decides which game, and a
# game of that name beside the launcher is preferred.
start_elsewhere() { # the launcher copied to $bin, started in $WORK
    cp "$LAUNCHER" "$bin/"
    (cd "$WORK" && exec "$bin/$(basename "$LAUNCHER")" 2>"$T/stderr") &
    launcher_pid=$!
}
fresh
make_game "$bin/Gladmere.exe"
make_game "$bin/GladmereDemo.exe"
make_game "$WORK/Gladmere.exe"
start_elsewhere
wait_dialog && click_save_and_play
wait_launcher
check "elsewhere: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "elsewhere: the full game beside the launcher started" grep -qx "name=Gladmere.exe argv0=$bin/Gladmere.exe cwd=$WORK marker=" "$STARTED"

fresh
make_game "$bin/Gladmere.exe"
make_game "$bin/GladmereDemo.exe"
start_elsewhere
wait_dialog && click_save_and_play
wait_launcher
check "elsewhere, no full game here: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "elsewhere, no full game here: the demo beside the launcher started" \
    grep -q "^name=GladmereDemo.exe argv0=$bin/GladmereDemo.exe " "$STARTED"
check "elsewhere, no full game here: only the demo started" games_started 1

# Every control changed by a click ends up in the file. No game here: the
# player is told after the save.
fresh
start_launcher
wait_dialog
click_windowed
check "clicking Windowed clears Fullscreen" eventually not fullscreen_set
check "and sets Windowed" eventually windowed_set
click_opengl
click_linear_filter
click_reverb
check "OpenGL set by its click alone" eventually opengl_set
check "Linear Filter cleared by its click alone" eventually not linear_filter_set
check "Reverb cleared by its click alone" eventually not reverb_set
screenshot controls-changed
click_save_and_play
check "clicked, no game: the player is told" answer_box "Game not started" clicked-no-game
wait_launcher
check "clicked, no game: status 1 (got $STATUS)" test "$STATUS" -eq 1
for line in fullscreen=false force_opengl=true linear_filtering=false reverb=false; do
    check "clicked: $line" grep -qx "$line" "$SETTINGS/config.ini"
done

# And back: Fullscreen set again by its click.
start_launcher
wait_dialog
check "the saved choices come back" windowed_set
click_fullscreen
check "clicking Fullscreen clears Windowed" eventually not windowed_set
click_save_and_play
check "clicked back, no game: the player is told" answer_box "Game not started" clicked-back-no-game
wait_launcher
check "clicked back, no game: status 1 (got $STATUS)" test "$STATUS" -eq 1
check "clicked: fullscreen=true" grep -qx fullscreen=true "$SETTINGS/config.ini"

finish
