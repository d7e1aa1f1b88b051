#!/usr/bin/env bash
# Every way out but "Save and Play!" leaves the settings alone and starts
# nothing: Escape, and the window manager's close request.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"
make_game "$WORK/GladmereDemo.exe"
check_ways_out_change_nothing
finish
