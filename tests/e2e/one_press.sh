#!/usr/bin/env bash
# One press, one act (the cases: one_press_cases.sh): a held, doubled or
# repeated Return never saves twice, never shows a second box, and never
# answers the box with a press that began before it showed. Without a
# window manager, or under the one named (openbox).
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"
forget_game() { rm -f "$STARTED"; }
one_game_started() { games_started 1; }
. "$(dirname "$0")/one_press_cases.sh"
finish
