#!/usr/bin/env bash
# The launcher under a real window manager, named as the argument, on this
# test's own virtual screen: the dialog gets the keyboard focus without a
# click, Escape and the close box write nothing, Return saves and starts
# the game, and the box after a failed save lies over the dialog.
# Skipped (status 77), saying why, when the window manager is not
# installed or does not start here.
. "$(dirname "$0")/lib.sh"
wm=$1

# Each as a player's session starts it, less what would open windows of
# its own over the dialog on a first start: i3's wizard that writes a
# configuration, fluxbox's complaint that it cannot draw a wallpaper.
# xfwm4 and Mutter keep their settings behind D-Bus.
case $wm in
    openbox) command=(openbox) ;;
    xfwm4) command=(dbus-run-session -- xfwm4 --compositor=off) ;;
    icewm) command=(icewm) ;;
    fluxbox)
        mkdir -p "$HOME/.fluxbox"
        echo "background: none" >"$HOME/.fluxbox/overlay"
        echo "session.styleOverlay: $HOME/.fluxbox/overlay" >"$HOME/.fluxbox/init"
        command=(fluxbox)
        ;;
    i3)
        grep -v i3-config-wizard /etc/i3/config >"$T/i3-config" 2>/dev/null
        command=(i3 -c "$T/i3-config")
        ;;
    metacity) command=(metacity) ;;
    mutter) command=(dbus-run-session -- mutter --x11 --replace) ;;
    *) echo "unknown window manager $wm" >&2; exit 2 ;;
esac
program=${command[0]}
[ "$program" = dbus-run-session ] && program=${command[2]}
if ! command -v "$program" >/dev/null || ! command -v "${command[0]}" >/dev/null; then
    echo "skipped: $wm is not installed (scripts/install-deps desktops)"
    exit 77
fi
"${command[@]}" >"$T/wm.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; e2e_cleanup' EXIT
# A window manager that runs says so on the root window.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
if ! within 20 wm_running || ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "skipped: $wm did not start here: $(tail -n 3 "$T/wm.log")"
    exit 77
fi
SHOTS="$SHOTS/$wm"

focused() { [ "$(xdotool getwindowfocus)" = "$WIN" ]; }
make_game "$WORK/Gladmere.exe"

# The keys reach the dialog as it opens, with no click and no focus given.
for key in Escape Return; do
    rm -rf "$SETTINGS" "$STARTED"
    start_launcher
    check "$key: the dialog appears" wait_dialog
    check "$key: it has the keyboard focus" eventually focused
    screenshot_screen "dialog-$key"
    xdotool key "$key"
    wait_launcher
    check "$key: status 0 (got $STATUS)" test "$STATUS" -eq 0
    if [ "$key" = Escape ]; then
        check "Escape: nothing written" test ! -e "$SETTINGS/config.ini"
        check "Escape: no game started" no_game_started
    else
        check "Return: the settings saved" grep -qx "version=2" "$SETTINGS/config.ini"
        check "Return: the game started" games_started 1
    fi
done

# The close box, as the window manager asks the dialog to close.
rm -rf "$SETTINGS" "$STARTED"
start_launcher
check "close box: the dialog appears" wait_dialog
"$XPROBE" close "$WIN"
wait_launcher
check "close box: status 0 (got $STATUS)" test "$STATUS" -eq 0
check "close box: nothing written" test ! -e "$SETTINGS/config.ini"

# Asked to fill the screen, as a window manager's fullscreen key does: the
# dialog keeps its controls where they were, at its top left, and they work.
rm -rf "$SETTINGS" "$STARTED"
start_launcher
check "fullscreen: the dialog appears" wait_dialog
"$XPROBE" fullscreen "$WIN"
sleep 1
size=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
echo "$wm: the dialog asked to fill the screen is $size"
screenshot_screen fullscreen
click_opengl
check "fullscreen ($size): OpenGL is set by a click" eventually opengl_set
click_save_and_play
wait_launcher
check "fullscreen ($size): the choice is saved" grep -qx "force_opengl=true" "$SETTINGS/config.ini"

# A save that fails: the box lies over the dialog, the pointer being in
# the far corner of the screen.
rm -rf "$SETTINGS" "$STARTED"
mkdir -p "$SETTINGS"
printf '[gfx]\nfullscreen=false\n' >"$SETTINGS/config.ini"
chmod 0444 "$SETTINGS/config.ini"
start_launcher
check "failed save: the dialog appears" wait_dialog
dialog=$(centre_of "$WIN")
xdotool mousemove 1020 760
xdotool key Return
check "failed save: the box appears" wait_window "Settings not saved"
screenshot_screen box
box=$(centre_of "$WIN")
check "failed save: the box lies over the dialog ($box, the dialog $dialog)" near $box $dialog
check "failed save: the box has the focus" eventually focused
xdotool key Return
wait_launcher
check "failed save: the game started after the box" games_started 1
finish
