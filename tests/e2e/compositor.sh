#!/usr/bin/env bash
# The launcher in a Wayland session, as an X11 program through the
# compositor's own Xwayland: the compositor named as the first argument runs
# nested on this test's virtual screen, and the keys are typed on that
# screen, so that they reach the dialog the way a player's keyboard does,
# through the compositor. The second argument names the build: linux, or
# windows (under Wine; the environment of tests/windows/lib.sh).
#
# Checked: the dialog gets the keyboard without a click; the Mode list
# opens, moves, picks and closes by keys and by a controller; both boxes lie
# over the dialog and one key answers each; a held Return, a double Return
# and a Return held on the dialog each act once.
#
# Each compositor picks its Xwayland's display number itself, counting up
# from :0; the test runs in namespaces of its own (below), so that tests side
# by side never meet, and it finds its compositor's display as the one new
# socket in its /tmp/.X11-unix. Skipped (status 77), saying why, when the compositor is not
# installed or does not start here.
set -uo pipefail
compositor=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)

quit_skipped() { echo "skipped: $compositor ($build build): $*"; exit 77; }

# A namespace of the test's own: its own mounts, with a /tmp of its own
# holding its own /tmp/.X11-unix and X locks (the outer screen's socket bound
# into it); its own network, whose abstract sockets (where X servers listen
# too) no other test sees; its own processes, which all end with it.
if [ -z "${COMPOSITOR_NAMESPACE:-}" ]; then
    unshare --mount --net --pid --fork true 2>/dev/null ||
        quit_skipped "no namespace of its own can be made here (needs root)"
    COMPOSITOR_NAMESPACE=$(mktemp -d /tmp/launcher-compositor-XXXXXX)
    export COMPOSITOR_NAMESPACE
    unshare --mount --net --pid --fork --kill-child --mount-proc --propagation private "$0" "$@"
    status=$?
    rmdir "$COMPOSITOR_NAMESPACE"
    exit $status
fi
outer_number=${DISPLAY#:}
outer_number=${outer_number%%.*}
new_tmp=$COMPOSITOR_NAMESPACE
mount -t tmpfs -o mode=1777 tmpfs "$new_tmp" || quit_skipped "no /tmp of its own"
mkdir -m 1777 "$new_tmp/.X11-unix"
touch "$new_tmp/.X11-unix/X$outer_number"
mount --bind "/tmp/.X11-unix/X$outer_number" "$new_tmp/.X11-unix/X$outer_number" ||
    quit_skipped "the outer screen's socket cannot be bound into the namespace"
# Taken, by this namespace's first process, which lives as long as it.
printf '%10d\n' 1 >"$new_tmp/.X$outer_number-lock"
# What the test runs and writes may lie in /tmp (a clone made there, the
# screen's authority file): each such top folder is bound into the new /tmp
# where it was.
for path in "$here" "$LAUNCHER" "${XPROBE:-}" "${KERNEL_STANDIN:-}" "${PAD_EVENTS:-}" \
    "${CONTROLLERS:-}" "${GAMESCOPE_SHIM:-}" "${SHOTS:-}" "${RECORDER:-}" "${WINE_TEMPLATE:-}" \
    "${XINPUT_STANDIN:-}" "${XAUTHORITY:-}"; do
    case $path in /tmp/?*) ;; *) continue ;; esac
    top=${path#/tmp/}
    top=/tmp/${top%%/*}
    [ "$top" != "$new_tmp" ] && [ -e "$top" ] && [ ! -e "$new_tmp/${top#/tmp/}" ] || continue
    if [ -d "$top" ]; then mkdir "$new_tmp/${top#/tmp/}"; else touch "$new_tmp/${top#/tmp/}"; fi
    mount --rbind "$top" "$new_tmp/${top#/tmp/}" || quit_skipped "$top cannot be bound into the namespace's /tmp"
done
mount --move "$new_tmp" /tmp || quit_skipped "no /tmp of its own"
[ -e "$LAUNCHER" ] || quit_skipped "$LAUNCHER is not there"

# The compositor's own folder, which its user (sway's) may enter.
C=$(mktemp -d /tmp/launcher-compositor-XXXXXX)
chmod 0755 "$C"
OUTER=$DISPLAY
export XDG_RUNTIME_DIR="$C/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
compositor_user= # an account of the session's own, where root is refused

case $compositor in
mutter)
    export MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768
    command=(dbus-run-session -- mutter --nested --wayland --wayland-display=wayland-test)
    ;;
kwin)
    # The installed binary carries a file capability, which some sandboxes
    # refuse to run; a copy carries none.
    command -v kwin_wayland >/dev/null && cp "$(command -v kwin_wayland)" "$C/kwin_wayland"
    command=(dbus-run-session -- "$C/kwin_wayland" --xwayland --socket wayland-test
        --width 1024 --height 768 --x11-display "$OUTER" --no-lockscreen)
    ;;
sway)
    # sway refuses to run as root: it runs as an account made up for it,
    # named in this namespace's /etc/passwd (its Xwayland lets in no user
    # without a name). Its Xwayland is started at once and kept, so that
    # what it lets in holds.
    compositor_user=54331
    mkdir -p "$C/home"
    cp /etc/passwd "$C/passwd"
    cp /etc/group "$C/group"
    echo "session:x:$compositor_user:$compositor_user::$C/home:/bin/sh" >>"$C/passwd"
    echo "session:x:$compositor_user:" >>"$C/group"
    mount --bind "$C/passwd" /etc/passwd && mount --bind "$C/group" /etc/group
    printf 'xwayland force\n' >"$C/sway-config"
    chown -R "$compositor_user:$compositor_user" "$C/home" "$XDG_RUNTIME_DIR"
    command=(setpriv --reuid=$compositor_user --regid=$compositor_user --clear-groups
        env HOME="$C/home" WLR_BACKENDS=x11 WLR_RENDERER=pixman sway -c "$C/sway-config")
    ;;
weston)
    # No lock of the screen after five idle minutes.
    printf '[core]\nidle-time=0\n' >"$C/weston.ini"
    command=(weston --backend=x11-backend.so --xwayland --socket=wayland-test
        --width=1024 --height=768 --config="$C/weston.ini")
    ;;
gamescope)
    # The shim covers what a machine without a GPU lacks (its head says
    # what). gamescope's Xwayland ends when its last client leaves: the
    # session's program, which a game mode's client stands in for, stays
    # connected, and says so once it is; the launcher is started beside it.
    command=(env LD_PRELOAD="${GAMESCOPE_SHIM:-}" gamescope -W 1024 -H 768 -w 1024 -h 768
        -- sh -c "xprop -root -spy | { read -r _; touch '$C/session-connected'; cat >/dev/null; }")
    ;;
*) echo "unknown compositor $compositor" >&2; exit 2 ;;
esac
[ "$compositor" = gamescope ] && PATH=$PATH:/usr/games
program=$compositor
[ "$program" = kwin ] && program=kwin_wayland
command -v "$program" >/dev/null || quit_skipped "not installed (scripts/install-deps compositors)"
[ "$compositor" != gamescope ] || [ -e "${GAMESCOPE_SHIM:-}" ] || quit_skipped "GAMESCOPE_SHIM not built"

setsid "${command[@]}" >"$C/compositor.log" 2>&1 &
compositor_pid=$!
stop_compositor() {
    kill -TERM -- "-$compositor_pid" 2>/dev/null
    local i
    for i in $(seq 50); do kill -0 "$compositor_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$compositor_pid" 2>/dev/null
    rm -rf "$C"
}
trap stop_compositor EXIT

# Its display: the one socket in this namespace's /tmp/.X11-unix besides
# the outer screen's (mutter makes two, the lower for its clients), once it
# answers.
inner_display() {
    ls /tmp/.X11-unix 2>/dev/null | sed -n 's/^X//p' | grep -vx "$outer_number" | sort -n | head -n 1
}
find_display() {
    [ -n "$(inner_display)" ] && { [ "$compositor" != gamescope ] || [ -e "$C/session-connected" ]; }
}
deadline=$((SECONDS + 30))
until find_display || [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$compositor_pid" 2>/dev/null; do
    sleep 0.1
done
find_display || quit_skipped "did not start here: $(tail -n 3 "$C/compositor.log" | tr '\n' ' ')"
INNER=:$(inner_display)
# Mutter and KWin let in the clients that carry their cookie; sway's
# Xwayland only its own user, which lets this test's root in.
cookie=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '*Xwaylandauth*' -o -maxdepth 1 -name 'xauth_*' |
    head -n 1)
[ -z "$cookie" ] || export XAUTHORITY=$cookie
answers() { timeout 5 xdpyinfo -display "$INNER" >/dev/null 2>&1; }
until answers || [ "$SECONDS" -ge "$deadline" ]; do
    [ -z "$compositor_user" ] || setpriv --reuid=$compositor_user --regid=$compositor_user \
        --clear-groups env DISPLAY="$INNER" xhost +si:localuser:root >/dev/null 2>&1
    sleep 0.2
done
answers || quit_skipped "its Xwayland $INNER did not answer: $(tail -n 3 "$C/compositor.log" | tr '\n' ' ')"
# The compositor's window on the outer screen has the keyboard, as a
# session's screen has a player's.
outer_window=$(DISPLAY=$OUTER xwininfo -root -children | awk '/^ +0x/ && /[0-9]+x[0-9]+\+/ {print $1; exit}')
DISPLAY=$OUTER xdotool windowfocus "$outer_window"
echo "$compositor: Xwayland on $INNER, nested on $OUTER"

export DISPLAY=$INNER
if [ "$build" = windows ]; then
    . "$here/../windows/lib.sh"
    . "$here/../windows/xinput_lib.sh"
else
    . "$here/lib.sh"
    . "$here/controller_lib.sh"
fi
trap 'e2e_cleanup; stop_compositor' EXIT
SHOTS="$SHOTS/$compositor-$build"

# Keys as the player types them: on the outer screen, into the compositor.
type_keys() { DISPLAY=$OUTER xdotool key --delay 80 "$@"; }
hold_key() { # key seconds
    DISPLAY=$OUTER xdotool keydown "$1"
    sleep "$2"
    DISPLAY=$OUTER xdotool keyup "$1"
}
# What the player sees: the compositor's output.
shot() { # name
    mkdir -p "$SHOTS"
    DISPLAY=$OUTER import -window root "$SHOTS/$1.png"
}

# Where the player sees the dialog on the compositor's output, as x y w h:
# its grey, less stray pixels of that grey elsewhere. gamescope scales it.
seen_dialog() {
    DISPLAY=$OUTER import -window root "$T/seen.png"
    convert "$T/seen.png" -fill black +opaque 'rgb(85,85,85)' -fill white -opaque 'rgb(85,85,85)' \
        -morphology Erode Square:3 -format '%@' info: | tr 'x+' '  ' |
        awk '$1 > 20 && $2 > 20 {print $3 - 3, $4 - 3, $1 + 6, $2 + 6}'
}
# The share of that colour in a part of what the player sees (x y w h).
share_seen() { # x y w h colour
    convert "$T/seen.png" -crop "$3x$4+$1+$2" +repage -fill black +opaque "$5" -fill white -opaque "$5" \
        -format '%[fx:int(100 * mean)]' info:
}
# The open list shows right under its field (rows of white), where the
# dialog is on the screen: not only where the X server was told it is.
list_seen_under_field() {
    local x y w h share
    read -r x y w h <<<"$(seen_dialog)"
    [ -n "${h:-}" ] || { echo "the dialog is not seen on the screen" >&2; return 1; }
    share=$(share_seen $((x + 65 * w / 330)) $((y + 140 * h / 192)) $((110 * w / 330)) $((20 * h / 192)) white)
    [ "$share" -ge 50 ] || { echo "under the field ($x $y ${w}x$h) $share% white" >&2; return 1; }
}
# The box shows over the dialog where the player saw it before asking: the
# middle of its grey lies within the dialog.
box_seen_over_dialog() {
    local x y w h bx by bw bh face
    read -r x y w h <<<"$dialog"
    # The box's face, as it drew it: its bottom left corner.
    face="rgb($("$XPROBE" pixel "$WIN" 3 $(($(xwininfo -id "$WIN" | awk '/Height:/ {print $2}') - 3)) | tr ' ' ,))"
    DISPLAY=$OUTER import -window root "$T/seen.png"
    read -r bx by bw bh <<<"$(convert "$T/seen.png" -fill black +opaque "$face" \
        -fill white -opaque "$face" -morphology Erode Square:3 -format '%@' info: |
        tr 'x+' '  ' | awk '{print $3, $4, $1, $2}')"
    bx=$((bx + bw / 2)) by=$((by + bh / 2))
    [ "$bx" -ge "$x" ] && [ "$bx" -le $((x + w)) ] && [ "$by" -ge "$y" ] && [ "$by" -le $((y + h)) ] ||
        { echo "the box's middle seen at $bx $by, the dialog at $x $y ${w}x$h" >&2; return 1; }
}

# The game, and whether it started once; the settings as saved.
if [ "$build" = windows ]; then
    make_game "$WORK/Gladmere.exe"
    let_games_go
    game_started_once() {
        within 20 test -e "$WORK/record" || return 1
        rm -f "$WORK/record"
        no_game_started
    }
    cr=$'\r'
else
    make_game "$WORK/Gladmere.exe"
    game_started_once() { games_started 1; }
    no_game_started() { nothing_within "$QUIET_SECONDS" test -e "$STARTED"; }
    cr=
fi
afresh() { rm -rf "$SETTINGS" "$STARTED" "$WORK/record"; }
saved() { grep -qx "$1$cr" "$SETTINGS/config.ini"; }
list_shown() { [ "$("$XPROBE" shown)" -gt "$shown_without_list" ]; }
dialog_shown() { xdotool search --onlyvisible --name "^Gladmere Launcher\$" >/dev/null; }
running() { kill -0 "$launcher_pid" 2>/dev/null; }

# The controller: the kernel's stand-in (Linux) or XInput's (Windows), with
# a pad plugged in and at rest from the start.
if [ "$build" = windows ]; then
    start_pad_launcher() { xinput_as xinput1_4; rm -f "$SCRIPTS"/* "$CALLS"; play 0 ""; start_launcher; }
    pad_ready() { within 5 played_all 0; }
    pad() { # button: A B START DOWN
        tap 0 "$1"
    }
else
    start_pad_launcher() { [ -e "$INPUT/event1" ] || plug event1 xbox_style_hat; start_controller_launcher; }
    pad_ready() { sleep 0.3; }
    pad() { # button: A B START DOWN
        case $1 in
        A) tap event1 BTN_SOUTH ;;
        B) tap event1 BTN_EAST ;;
        START) tap event1 BTN_START ;;
        DOWN) events event1 abs ABS_HAT0Y 1 syn abs ABS_HAT0Y 0 syn ;;
        esac
    }
fi

# 1. Keys alone: the dialog has them as it opens, the list opens, moves,
# picks and closes, and the keyboard stays with the dialog after it.
afresh
start_launcher
check "keys: the dialog appears" wait_dialog
shown_without_list=$("$XPROBE" shown)
shot dialog
type_keys Down
check "keys: the dialog has the keyboard without a click (Down moves the mark to Fullscreen)" \
    eventually at Fullscreen
type_keys Down Down Down
check "keys: Down reaches the Mode choice" eventually at Mode
type_keys space
check "keys: space opens the list" eventually list_shown
# weston cannot: it places the dialog where it likes and never tells an X11
# program where (the dialog still believes it is where it asked to be), and
# it shows an override-redirect window, the list, at the X position it was
# given, and a box, a dialog for its parent, where its shell places a new
# window. So the launcher cannot know where its dialog is seen.
weston_cannot_place() {
    skip "$1: weston never tells an X11 program where it put its window, so the launcher cannot place it there"
}
if [ "$compositor" = weston ]; then
    weston_cannot_place "keys: the list shows under its field"
else
    check "keys: the list shows under its field" eventually list_seen_under_field
fi
shot list-open
type_keys Down Return
check "keys: Return picks an entry and closes the list" eventually not list_shown
shot list-picked
check "keys: the dialog stays" running
type_keys space
check "keys: after the pick the keyboard is still the dialog's (space opens the list again)" \
    eventually list_shown
type_keys Escape
check "keys: Escape closes the list" eventually not list_shown
check "keys: and leaves the dialog open" running
type_keys Up
check "keys: after Escape the keyboard is still the dialog's (Up moves to Linear Filter)" \
    eventually at Linear-Filter
shot list-closed
type_keys Return
wait_launcher
check "keys: Return saves and plays (status $STATUS)" test "$STATUS" -eq 0
check "keys: the entry picked is saved" saved screen_w=1920
check "keys: the game started once" game_started_once

# 2. The controller alone: the same list by the pad, then Start.
afresh
start_pad_launcher
check "pad: the dialog appears" wait_dialog
pad_ready
shown_without_list=$("$XPROBE" shown)
pad DOWN
check "pad: the D-pad moves the mark without a click" eventually at Fullscreen
pad DOWN
pad DOWN
pad DOWN
check "pad: down to the Mode choice" eventually at Mode
pad A
check "pad: A opens the list" eventually list_shown
pad DOWN
shot pad-list-open
pad A
check "pad: A picks the entry and closes the list" eventually not list_shown
pad A
check "pad: after the pick the controller still drives the dialog (A opens the list again)" \
    eventually list_shown
pad B
check "pad: B closes the list" eventually not list_shown
check "pad: and leaves the dialog open" running
pad START
wait_launcher
check "pad: Start saves and plays (status $STATUS)" test "$STATUS" -eq 0
check "pad: the entry picked is saved" saved screen_w=1920
check "pad: the game started once" game_started_once
[ "$build" = linux ] || xinput_as none

# A read-only config.ini: the save is refused and says so in a box.
read_only_settings() {
    afresh
    mkdir -p "$SETTINGS"
    printf '[gfx]\nfullscreen=false\n' >"$SETTINGS/config.ini"
    chmod 0444 "$SETTINGS/config.ini"
    cp -p "$SETTINGS/config.ini" "$T/before.ini"
}
# The box of that title shows; WIN is the box's.
box_shows() { wait_window "$1"; }
# Where the player sees the dialog, before it asks for a box.
dialog_here() {
    dialog=$(seen_dialog)
    local deadline=$((SECONDS + 5))
    while [ -z "$dialog" ] && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.2
        dialog=$(seen_dialog)
    done
}
unchanged() { cmp -s "$T/before.ini" "$SETTINGS/config.ini"; }

# 3. "Settings not saved", answered by a double Return; the file, writable
# by then, is not written after the box said it was not saved.
read_only_settings
start_launcher
check "not saved: the dialog appears" wait_dialog
dialog_here
type_keys Return
check "not saved: the box appears" box_shows "Settings not saved"
if [ "$compositor" = weston ]; then
    weston_cannot_place "not saved: the box lies over the dialog"
else
    check "not saved: the box lies over the dialog" eventually box_seen_over_dialog
fi
# Once the compositor shows it: its output lags the window's mapping.
shot box-not-saved
chmod 0644 "$SETTINGS/config.ini"
DISPLAY=$OUTER xdotool key --delay 20 Return Return
wait_launcher
check "double Return: the launcher ends (status $STATUS)" test "$STATUS" -eq 0
check "double Return: the game started once" game_started_once
check "double Return: config.ini is as it was, as the box said" unchanged

# 4. Return held on the box: it answers it once.
read_only_settings
start_launcher
check "held on the box: the dialog appears" wait_dialog
type_keys Return
check "held on the box: the box appears" box_shows "Settings not saved"
hold_key Return 1.5
shot held-on-box
wait_launcher
check "held on the box: the launcher ends (status $STATUS)" test "$STATUS" -eq 0
check "held on the box: the game started once" game_started_once
check "held on the box: config.ini is as it was" unchanged

# 5. Return held on the dialog: the press that asks for the save does not
# answer the box that follows with its repeats.
read_only_settings
start_launcher
check "held on the dialog: the dialog appears" wait_dialog
DISPLAY=$OUTER xdotool keydown Return
check "held on the dialog: the box appears" box_shows "Settings not saved"
sleep 1.5
DISPLAY=$OUTER xdotool keyup Return
shot held-on-dialog
check "held on the dialog: the box stays for the player to read" \
    nothing_within "$QUIET_SECONDS" not xdotool search --onlyvisible --name '^Settings not saved$'
type_keys Return
wait_launcher
check "held on the dialog: a new Return answers it (status $STATUS)" test "$STATUS" -eq 0
check "held on the dialog: the game started once" game_started_once
check "held on the dialog: config.ini is as it was" unchanged

# 6. "Game not started": no game in the folder.
afresh
rm -f "$WORK/Gladmere.exe"
start_launcher
check "no game: the dialog appears" wait_dialog
dialog_here
type_keys Return
check "no game: the box appears" box_shows "Game not started"
if [ "$compositor" = weston ]; then
    weston_cannot_place "no game: the box lies over the dialog"
else
    check "no game: the box lies over the dialog" eventually box_seen_over_dialog
fi
shot box-no-game
type_keys Return
wait_launcher
check "no game: one Return answers it, status 1 (got $STATUS)" test "$STATUS" -eq 1
finish
