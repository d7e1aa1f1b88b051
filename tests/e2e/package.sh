#!/usr/bin/env bash
# The Debian package as a player gets it: unpacked, its files where a
# desktop looks for them, and the packaged launcher saving and starting the
# game, in a window the desktop can match to its menu entry.
. "$(dirname "$0")/lib.sh"

deb=$(ls "$PACKAGE_DIR"/gladmere-launcher_*.deb 2>/dev/null | head -n 1)
check "the package was built" test -n "$deb"
root="$T/root"
dpkg-deb -x "$deb" "$root"

LAUNCHER="$root/usr/games/gladmere-launcher"
desktop="$root/usr/share/applications/gladmere-launcher.desktop"
check "the launcher is installed among the games" test -x "$LAUNCHER"
for size in 16 24 32 48 64 128 256; do
    check "the icon is in the theme at $size pixels" \
        test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/gladmere-launcher.png"
done
check "the desktop entry is valid" desktop-file-validate "$desktop"
check "the desktop entry starts the installed launcher" grep -qx "Exec=/usr/games/gladmere-launcher" "$desktop"
depends=$(dpkg-deb -f "$deb" Depends)
check "it depends on Allegro's runtime ($depends)" grep -q "liballegro5.2" <<<"$depends"
check "it depends on FLTK's runtime" grep -q "libfltk1.3" <<<"$depends"
# The launcher links libXrandr itself, for the cached request it answers
# Allegro's query for the screen resources with.
check "it depends on libXrandr's runtime" grep -q "libxrandr2" <<<"$depends"
check "the stripped launcher still exports that answer" \
    grep -qw XRRGetScreenResources < <(nm -D --defined-only "$LAUNCHER")

# The packaged launcher as the monitor probe's test starts it: no polling
# request reaches the stand-in.
(cd "$WORK" && LD_PRELOAD="$PROBE_STANDIN" PROBE_SECONDS=0 PROBE_LOG="$T/probe.log" \
    exec "$LAUNCHER" 2>"$T/stderr") &
launcher_pid=$!
check "the packaged launcher shows its dialog with the probe's stand-in" wait_dialog
press_key Escape
wait_launcher
check "it made no polling request for the screen resources" not test -s "$T/probe.log"

make_game "$WORK/Gladmere.exe"
start_launcher
check "the packaged launcher shows its dialog" wait_dialog
# Task bars match a window to its menu entry by the window's class.
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
wm_class=$(xprop -id "$WIN" WM_CLASS)
check "the window's class ($wm_class) is the entry's StartupWMClass ($startup_class)" \
    test "$wm_class" = "WM_CLASS(STRING) = \"$startup_class\", \"${startup_class^}\""
click_save_and_play
wait_launcher
check "status 0" test "$STATUS" -eq 0
check "it saved the settings" grep -qx "version=2" "$SETTINGS/config.ini"
check "it started the game" games_started 1
finish
