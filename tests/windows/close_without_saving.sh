#!/usr/bin/env bash
# Every way out but "Save and Play!" leaves the settings alone and starts
# nothing: Escape, and the close box (the window manager's close request,
# which Wine hands to the dialog as its close box's command).
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
make_game "$WORK/GladmereDemo.exe"
let_games_go
check_ways_out_change_nothing
finish
