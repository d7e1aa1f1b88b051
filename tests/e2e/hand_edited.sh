#!/usr/bin/env bash
# A config.ini edited by hand: the dialog shows its choices, and leaving
# without saving keeps it byte for byte. Saved from a Windows editor, kept
# behind a link, or edited or removed while the dialog is open, the save is
# what the file holds then with the dialog's choices over it.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"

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

# Saved by a Windows editor: a byte-order mark and CR LF line ends. The
# first section counts like the others, and a save writes plain UTF-8.
printf '\xEF\xBB\xBF[gfx]\r\nfullscreen=false\r\nforce_opengl=true\r\n[miscellaneous]\r\nversion=2\r\nlanguage=Fran\xC3\xA7ais\r\n' \
    >"$SETTINGS/config.ini"
start_launcher
check "Windows editor: the dialog appears" wait_dialog
check "Windows editor: Windowed is set" windowed_set
check "Windows editor: OpenGL is set" opengl_set
click_save_and_play
wait_launcher
check "Windows editor: saved without a mark" test "$(head -c 5 "$SETTINGS/config.ini")" = "[gfx]"
check "Windows editor: the settings kept" grep -qx force_opengl=true "$SETTINGS/config.ini"
check "Windows editor: the language kept" grep -qx "language=Français" "$SETTINGS/config.ini"

# Edited while the dialog is open: the save keeps the edit and puts only the
# dialog's choices over it.
start_launcher
check "edited meanwhile: the dialog appears" wait_dialog
sed -i 's/^key_left=.*/key_left=1/; s/^language=.*/language=Deutsch/' "$SETTINGS/config.ini"
click_reverb
click_save_and_play
wait_launcher
check "edited meanwhile: the new key binding kept" grep -qx key_left=1 "$SETTINGS/config.ini"
check "edited meanwhile: the new language kept" grep -qx language=Deutsch "$SETTINGS/config.ini"
check "edited meanwhile: the dialog's choice saved" grep -qx reverb=false "$SETTINGS/config.ini"

# Keys taken out while the dialog is open come back as their defaults, and
# "Default" (preselected, since the list does not offer 1600x900) stores the
# size the file holds when the player saves, not the one it held at start.
printf '[gfx]\nvsync=false\nscreen_w=1600\nscreen_h=900\nfullscreen=false\n[input]\nkey_left=1\n[miscellaneous]\nversion=2\n' \
    >"$SETTINGS/config.ini"
start_launcher
check "keys taken out: the dialog appears" wait_dialog
sed -i '/^vsync=/d; /^key_left=/d; s/^screen_w=.*/screen_w=1366/; s/^screen_h=.*/screen_h=768/' \
    "$SETTINGS/config.ini"
click_save_and_play
wait_launcher
check "keys taken out: vsync back to its default" grep -qx vsync=true "$SETTINGS/config.ini"
check "keys taken out: key_left back to its default" grep -qx key_left=82 "$SETTINGS/config.ini"
check "keys taken out: Default keeps the width the file has now" \
    grep -qx screen_w=1366 "$SETTINGS/config.ini"
check "keys taken out: and its height" grep -qx screen_h=768 "$SETTINGS/config.ini"
check "keys taken out: the dialog's Windowed saved" grep -qx fullscreen=false "$SETTINGS/config.ini"

# Removed while the dialog is open: the defaults and the dialog's values,
# nothing of the file as it was at start.
start_launcher
check "removed meanwhile: the dialog appears" wait_dialog
rm "$SETTINGS/config.ini"
click_reverb
click_save_and_play
wait_launcher
sed 's/^fullscreen=.*/fullscreen=false/; s/^reverb=.*/reverb=false/' "$(dirname "$0")/../defaults.ini" \
    >"$T/expected.ini"
check "removed meanwhile: the defaults with the dialog's values" \
    cmp "$T/expected.ini" "$SETTINGS/config.ini"

# Kept in the player's dotfiles behind a link: the link stays, the file it
# names gets the settings and keeps its permissions.
mkdir -p "$HOME/dotfiles"
mv "$SETTINGS/config.ini" "$HOME/dotfiles/gladmere.ini"
chmod 0600 "$HOME/dotfiles/gladmere.ini"
ln -s ../../../dotfiles/gladmere.ini "$SETTINGS/config.ini"
start_launcher
check "linked: the dialog appears" wait_dialog
click_reverb
click_save_and_play
wait_launcher
check "linked: still a link" test -L "$SETTINGS/config.ini"
check "linked: the file behind it was saved" grep -qx reverb=true "$HOME/dotfiles/gladmere.ini"
check "linked: with its permissions" test "$(stat -c %a "$HOME/dotfiles/gladmere.ini")" = 600
check "linked: nothing left beside the link" test "$(ls -A "$SETTINGS")" = config.ini
check "linked: nothing left beside the file" test "$(ls -A "$HOME/dotfiles")" = gladmere.ini
finish
