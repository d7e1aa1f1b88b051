#!/usr/bin/env bash
# The launcher's controller watch started and stopped round after round
# with Wine's own XInput (tests/win32/controller_cycles.cpp), no controller
# connected: no crash, and XInput kept loaded past each stop. Unloading it
# let one of Wine's XInput threads run on into the unloaded code, a crash
# the launcher met about once in 45 runs; a loop that does unload it is run
# first, to show that a crash is seen (the prefix writes Wine's crash
# report to the output instead of showing its box).
#
# Everything runs on one processor, the Wine server too: the crash then
# comes within a few dozen rounds instead of a few hundred.
. "$(dirname "$0")/lib.sh"

cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
"$WINESERVER" -k 2>/dev/null
"$WINESERVER" -w 2>/dev/null
taskset -c "$cpu" "$WINESERVER" -p

# Runs the program on that processor; its output in $T/$1.out, Wine's
# messages in $T/$1.err. The status is the program's, or timeout's.
cycles() { # watch|unload rounds
    local status=0
    # Line ends made Unix ones: the program writes CR LF.
    timeout 300 taskset -c "$cpu" "$WINE" "$CONTROLLER_CYCLES" "$@" 2>"$T/$1.err" |
        tr -d '\r' >"$T/$1.out" || status=$?
    echo "$1: status $status, $(grep -c '^round [0-9]*$' "$T/$1.out") rounds" >&2
    return "$status"
}
crashed() { grep -aq 'Unhandled' "$T/$1.out" "$T/$1.err"; }
rounds_done() { grep -q "^$2 rounds done" "$T/$1.out"; }

# XInput unloaded after each question, as the launcher used to: Wine's
# crashes.
cycles unload 300
if crashed unload; then
    echo "unload: crashed in round $(($(grep -c '^round [0-9]*$' "$T/unload.out") + 1)), as Wine 8 does" >&2
    check "the crash ends the loop before its last round" not rounds_done unload 300
else
    echo "unload: no crash in 300 rounds: this Wine's XInput survives being unloaded" >&2
fi

cycles watch 150
check "the launcher's start and stop, 150 rounds: no crash" not crashed watch
check "every round done" rounds_done watch 150
if ! rounds_done watch 150; then
    grep -v '^round [0-9]*$' "$T/watch.out" | head -n 40 >&2
    head -n 20 "$T/watch.err" >&2
fi
finish
