#!/usr/bin/env bash
# The toolkit's -display switch chooses the X display the dialog appears on,
# whatever DISPLAY says: the command line reaches the toolkit before it
# connects.
. "$(dirname "$0")/lib.sh"

real=$DISPLAY
(cd "$WORK" && DISPLAY=:65000 exec "$LAUNCHER" -display "$real" 2>"$T/stderr") &
launcher_pid=$!
check "the dialog appears on the display named by -display" wait_dialog
check "nothing was reported" test ! -s "$T/stderr"
press_key Escape
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
