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

# No file may grow (ulimit -f 0), in a fresh home: the signal such a write
# raises does not end the launcher, neither as the toolkit starts nor as the
# settings are saved. The save is refused with the reason, the old file
# stays exactly as it was, and the game starts, with SIGXFSZ as the
# launcher got it. Standard error goes through a pipe, which no limit on
# files stops.
rm -rf "$STARTED" "$HOME"
mkdir -p "$SETTINGS"
printf '[gfx]\nfullscreen=false\nscreen_w=1366\nscreen_h=768\n' >"$SETTINGS/config.ini"
cp "$SETTINGS/config.ini" "$T/before.ini"
# The stand-in game lifts the limit it inherits, then records its start.
cat >"$WORK/Gladmere.exe" <<SCRIPT
#!/bin/bash
ulimit -S -f unlimited
echo "ignored=\$(sed -n 's/^SigIgn:\t*//p' /proc/\$\$/status)" >"$T/game-signals"
echo started >>"$STARTED"
SCRIPT
chmod +x "$WORK/Gladmere.exe"
(cd "$WORK" && ulimit -S -f 0 && exec "$LAUNCHER") 2> >(cat >"$T/stderr") &
launcher_pid=$!
check "full disk: the dialog appears" wait_dialog
click_fullscreen
click_save_and_play
check "full disk: the player is told" answer_box "Settings not saved" full-disk
wait_launcher
check "full disk: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "full disk: the game started" games_started 1
check "full disk: the reason on standard error" eventually grep -qF \
    "Your choices could not be saved: the new settings could not be written (the file would be larger than this system allows)." "$T/stderr"
check "full disk: the old file is intact" cmp "$T/before.ini" "$SETTINGS/config.ini"
check "full disk: no temporary left" test "$(ls -A "$SETTINGS")" = config.ini
# The SIGXFSZ bit of the game's ignored signals.
ignores_sigxfsz() { (((0x$(sed -n 's/^ignored=//p' "$T/game-signals") >> 24) & 1)); }
check "full disk: the game does not ignore SIGXFSZ" not ignores_sigxfsz
finish
