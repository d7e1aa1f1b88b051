#!/usr/bin/env bash
# A config.ini edited by hand: the dialog shows its choices, and leaving
# without saving keeps it byte for byte.
. "$(dirname "$0")/lib.sh"

mkdir -p "$SETTINGS"
cat >"$SETTINGS/config.ini" <<'INI'
# tuned by hand
[gfx]
fullscreen = false
force_opengl=true
linear_filtering=False
screen_w=1280
screen_h=720
shadows=ultra

[audio]
reverb=0

[miscellaneous]
version=2
INI
cp "$SETTINGS/config.ini" "$T/before.ini"

start_launcher
check "the dialog appears" wait_dialog
screenshot hand-edited
check "Windowed is set" windowed_set
check "Fullscreen is clear" not fullscreen_set
check "OpenGL is set" opengl_set
check "Linear Filter is clear (only lower-case true counts)" not linear_filter_set
check "Reverb is clear" not reverb_set
press_key Escape
wait_launcher
check "status 0" test "$STATUS" -eq 0
check "the file is byte-identical" cmp "$T/before.ini" "$SETTINGS/config.ini"
check "nothing else appeared beside it" test "$(ls -A "$SETTINGS")" = config.ini
finish
