#!/usr/bin/env bash
# The Debian package as a player gets it: unpacked, its files where a
# desktop looks for them, and the packaged launcher saving and starting the
# game.
. "$(dirname "$0")/lib.sh"

deb=$(ls "$PACKAGE_DIR"/gladmere-launcher_*.deb 2>/dev/null | head -n 1)
check "the package was built" test -n "$deb"
root="$T/root"
dpkg-deb -x "$deb" "$root"

LAUNCHER="$root/usr/bin/gladmere-launcher"
desktop="$root/usr/share/applications/gladmere-launcher.desktop"
check "the launcher is installed" test -x "$LAUNCHER"
check "the icon is in the theme" test -s "$root/usr/share/icons/hicolor/48x48/apps/gladmere-launcher.png"
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "the desktop entry starts the installed launcher" grep -qx "Exec=/usr/bin/gladmere-launcher" "$desktop"
depends=$(dpkg-deb -f "$deb" Depends)
check "it depends on Allegro's runtime ($depends)" grep -q "liballegro5.2" <<<"$depends"
check "it depends on FLTK's runtime" grep -q "libfltk1.3" <<<"$depends"

make_game "$WORK/Gladmere.exe"
start_launcher
check "the packaged launcher shows its dialog" wait_dialog
click_save_and_play
wait_launcher
check "status 0" test "$STATUS" -eq 0
check "it saved the settings" grep -qx "version=2" "$SETTINGS/config.ini"
check "it started the game" test "$(games_started)" -eq 1
finish
