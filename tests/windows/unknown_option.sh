#!/usr/bin/env bash
# An option the toolkit does not know: on Windows the toolkit shows its
# usage text in the system's message box titled "Error"; once that is
# answered, the dialog follows as usual.
. "$(dirname "$0")/lib.sh"

start_launcher --no-such-option
check "an Error box appears and is answered" answer_box Error error-box
check "then the dialog appears" wait_dialog
press_key Escape
wait_launcher
check "status 0 (got $STATUS)" test "$STATUS" -eq 0
finish
