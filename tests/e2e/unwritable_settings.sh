#!/usr/bin/env bash
# Settings that cannot be stored never keep the player from playing, and a
# failed save never damages the file already there; the player is told.
. "$(dirname "$0")/lib.sh"

# The settings directory cannot be created: a plain file is in the way.
touch "$T/blocker"
make_game "$WORK/Gladmere.exe"
XDG_CONFIG_HOME="$T/blocker/.config" start_launcher
check "no directory: the dialog appears" wait_dialog
click_save_and_play
check "no directory: the player is told" answer_box "Settings not saved" no-directory
wait_launcher
check "no directory: status 0" test "$STATUS" -eq 0
check "no directory: the game started" games_started 1

# The directory is there but nothing can be written (no file may grow):
# the old file stays exactly as it was.
rm -f "$STARTED"
mkdir -p "$SETTINGS"
printf '[gfx]\nfullscreen=false\nscreen_w=1366\nscreen_h=768\n' >"$SETTINGS/config.ini"
cp "$SETTINGS/config.ini" "$T/before.ini"
make_unlimited_game "$WORK/Gladmere.exe"
(cd "$WORK" && trap '' XFSZ && ulimit -S -f 0 && exec "$LAUNCHER" 2>/dev/null) &
launcher_pid=$!
check "full disk: the dialog appears" wait_dialog
click_fullscreen
click_save_and_play
check "full disk: the player is told" answer_box "Settings not saved" full-disk
wait_launcher
check "full disk: status 0" test "$STATUS" -eq 0
check "full disk: the game started" games_started 1
check "full disk: the old file is intact" cmp "$T/before.ini" "$SETTINGS/config.ini"
check "full disk: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini
finish
