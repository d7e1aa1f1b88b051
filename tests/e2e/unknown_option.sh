#!/usr/bin/env bash
# An option the toolkit does not know: its usage text in a box titled
# "Error", then the dialog as usual.
. "$(dirname "$0")/lib.sh"

start_launcher --no-such-option
check "an Error box appears" wait_window Error
screenshot error-box
check "the toolkit's usage text is given" grep -q "options are:" "$T/stderr"
press_key Return
check "then the dialog appears" wait_dialog
press_key Escape
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
