# Shared by the tests of the Windows launcher under Wine: the helpers of the
# Linux end-to-end tests (tests/e2e/lib.sh), with the launcher, its game and
# its settings folder as they are on Windows.
#
# Expects LAUNCHER (gladmere-launcher.exe), RECORDER, HOLDER and MARKER (the
# stand-ins of tests/win32), WINE, WINESERVER, WINE_TEMPLATE (the Wine
# prefix made once for the run), XPROBE, ICON_PNG and SHOTS in the
# environment.

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# A prefix of this test's own, so that its Wine server and desktop belong to
# this test's display: a copy of the run's prefix beside it. The system's
# program files are hard links to the run's, which nothing writes; every
# other file is a copy of its own, since Wine writes a file that has other
# links in place (the registry, for one), which would reach every copy.
if [ ! -e "$WINE_TEMPLATE/system.reg" ]; then
    echo "FAIL: no Wine prefix to copy at $WINE_TEMPLATE (windows_wine_prefix makes it:" \
        "run the test with it, or tests/windows/make_prefix.sh by hand)" >&2
    exit 1
fi
WINEPREFIX=$(mktemp -d "$WINE_TEMPLATE.XXXXXX")
export WINEPREFIX
cp -al "$WINE_TEMPLATE/." "$WINEPREFIX/"
find "$WINEPREFIX" -type f ! \( -name '*.dll' -o -name '*.exe' -o -name '*.sys' -o -name '*.drv' \
    -o -name '*.nls' \) -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' copy {} +
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Unix file names in UTF-8; Windows' own code page stays a Western one.
export LC_ALL=C.UTF-8

e2e_cleanup() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w 2>/dev/null
    rm -rf "$T" "$WINEPREFIX"
}

# Pictures of a window give up, saying why, instead of waiting: import
# waits for a click when it is given no window, and for ever when the
# window has closed meanwhile (Wine closes its windows late and at will).
screenshot() { # name
    mkdir -p "$SHOTS"
    timeout 20 import -window "${WIN:-root}" "$SHOTS/$1.png" ||
        echo "screenshot $1: window ${WIN:-root} could not be taken (closed?)" >&2
}
screenshot_screen() { # name
    mkdir -p "$SHOTS"
    timeout 20 import -window root "$SHOTS/$1.png" || echo "screenshot $1: the screen could not be taken" >&2
}
# A sum of what the window shows, to tell whether it changed.
window_picture() { # window
    [ -n "$1" ] || { echo "window_picture: no window (none appeared)" >&2; return 1; }
    timeout 20 import -window "$1" ppm:- | md5sum | cut -d ' ' -f 1 ||
        { echo "window_picture: window $1 could not be taken (closed?)" >&2; return 1; }
}
# The window shows something else than that picture.
picture_changed() { # window, picture
    local now
    now=$(window_picture "$1") && [ "$now" != "$2" ]
}

# The Wine user's folders, as Unix paths.
PROFILE=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n 1)
APPDATA_DIR="$PROFILE/AppData/Roaming"
SETTINGS="$APPDATA_DIR/Tallowick/Gladmere"

# Windows' name for a Unix path.
windows_path() { timeout 60 "$WINE" winepath -w "$1" 2>/dev/null; }

# The server stays up between the launcher's runs, and its services are
# started now: the first dialog then shows as quickly as the later ones.
"$WINESERVER" -p
"$WINE" cmd /c exit 2>/dev/null

start_launcher() { # [arguments for the launcher]
    (cd "$WORK" && exec "$WINE" "$LAUNCHER" "$@" 2>"$T/stderr") &
    launcher_pid=$!
}

# The stand-in game records how it was started in "record" beside it, once
# the file "go" is there (tests/win32/recorder.cpp); it gives up waiting
# after thirty seconds and says so.
make_game() { # path
    cp "$RECORDER" "$1"
}
let_games_go() { touch "$WORK/go"; }

# The record of the game started; waits for it.
game_record() {
    within 20 test -e "$WORK/record"
    cat "$WORK/record" 2>/dev/null
}

# No game was started: one let go would have written its record by now,
# Wine's start of it included.
no_game_started() { nothing_within 3 test -e "$WORK/record"; }

# The two ways out of the dialog, one after the other: Escape, then "Save
# and Play!" with the game let go. What the save left is the caller's to
# check.
escape_then_save() {
    start_launcher
    check "the dialog appears" wait_dialog
    press_key Escape
    wait_launcher
    check "Escape ends the launcher with status 0 (got $STATUS)" test "$STATUS" -eq 0

    start_launcher
    wait_dialog && click_save_and_play
    wait_launcher
    let_games_go
    check "Save and Play!: status 0 (got $STATUS)" test "$STATUS" -eq 0
}

# The window's icon as the window manager gets it shows the launcher's
# picture. Windows hands over one of the icon's sizes, or one it scaled;
# compared at 16 x 16, which one makes no difference, while the system's
# default icon or another picture is far off.
window_icon_is_launchers() {
    [ -n "$WIN" ] || { echo "window icon: no window (none appeared)" >&2; return 1; }
    xprop -id "$WIN" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d , |
        awk '{
            w = $1; h = $2; print "P3"; print w, h; print 255
            for (i = 3; i < 3 + w * h; i++) { # ARGB, onto black
                a = int($i / 16777216)
                print int(int($i / 65536) % 256 * a / 255), int(int($i / 256) % 256 * a / 255), int($i % 256 * a / 255)
            }
        }' >"$T/icon.ppm"
    mkdir -p "$SHOTS"
    convert "$T/icon.ppm" -scale 400% "$SHOTS/window-icon.png"
    convert "$T/icon.ppm" -resize 16x16 "$T/icon16.ppm"
    convert "$ICON_PNG" -background black -flatten -resize 16x16 "$T/expected16.ppm"
    local error
    error=$(compare -metric RMSE "$T/icon16.ppm" "$T/expected16.ppm" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
    echo "window icon: RMSE $error against the launcher's picture" >&2
    awk -v e="$error" 'BEGIN { exit !(e + 0 < 0.15) }'
}
