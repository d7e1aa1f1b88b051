#!/usr/bin/env bash
# The game gets the environment the launcher was started with: nothing the
# toolkit puts into it (its FLTK_SCHEME), and what the player set, as the
# player set it.
. "$(dirname "$0")/lib.sh"

# The game is env itself: it prints its environment to the standard output
# it inherits.
ln -s "$(command -v env)" "$WORK/Gladmere.exe"

for how in "nothing set" "-scheme plastic" "FLTK_SCHEME=Plastic" "FLTK_SCHEME empty"; do
    case $how in
    "nothing set") (unset FLTK_SCHEME && cd "$WORK" && exec "$LAUNCHER" >"$T/game-env") & ;;
    "-scheme plastic") (unset FLTK_SCHEME && cd "$WORK" && exec "$LAUNCHER" -scheme plastic >"$T/game-env") & ;;
    "FLTK_SCHEME=Plastic") (cd "$WORK" && FLTK_SCHEME=Plastic exec "$LAUNCHER" >"$T/game-env") & ;;
    "FLTK_SCHEME empty") (cd "$WORK" && FLTK_SCHEME= exec "$LAUNCHER" >"$T/game-env") & ;;
    esac
    launcher_pid=$!
    check "$how: the dialog appears" wait_dialog
    # What the system handed the launcher when it started.
    tr '\0' '\n' <"/proc/$launcher_pid/environ" | sort >"$T/given-env"
    press_key Return
    wait_launcher
    check "$how: status 0 (got $STATUS)" test "$STATUS" -eq 0
    within 5 test -s "$T/game-env"
    sort "$T/game-env" -o "$T/game-env"
    check "$how: the game got that environment ($(diff "$T/given-env" "$T/game-env" | tr '\n' ' '))" \
        cmp -s "$T/given-env" "$T/game-env"
    rm -f "$T/game-env"
done
finish
