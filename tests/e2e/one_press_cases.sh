# One press, one act: the cases shared by the Linux build's test
# (tests/e2e/one_press.sh) and the Windows build's under Wine
# (tests/windows/one_press.sh), sourced after their lib.sh. Each case saves
# over a read-only config.ini, so that every save is refused and says so in
# a "Settings not saved" box (and on standard error, where the boxes are
# counted); the keys are typed as a player types them, through the X
# server, with its auto-repeat on.
#
# Expects one_game_started (true when the game was started exactly once)
# and forget_game (before each case) from the caller. The script's first
# argument names a window manager to start first (openbox); none without.

BOX="Settings not saved"

# A window manager that runs says so on the root window.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# With a window manager when one is named (openbox), otherwise none.
start_window_manager() { # [name]
    [ -n "${1:-}" ] || return 0
    if ! command -v "$1" >/dev/null; then
        echo "skipped: $1 is not installed (scripts/install-deps desktops)"
        exit 77
    fi
    "$1" >"$T/wm.log" 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" 2>/dev/null; e2e_cleanup' EXIT
    if ! within 20 wm_running ||
        ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "skipped: $1 did not start here: $(tail -n 3 "$T/wm.log")"
        exit 77
    fi
    SHOTS="$SHOTS/$1"
}

# A held key repeats as on a player's desktop: after a third of a second,
# thirty times a second.
xset r on
xset r rate 330 30

start_window_manager "${1:-}"

printf '[gfx]\nfullscreen=false\nscreen_w=1024\nscreen_h=768\n' >"$T/before.ini"

# The dialog over a read-only config.ini, Fullscreen set by the player.
start_read_only() { # case
    forget_game
    rm -rf "$SETTINGS"
    mkdir -p "$SETTINGS"
    cp "$T/before.ini" "$SETTINGS/config.ini"
    chmod 0444 "$SETTINGS/config.ini"
    start_launcher
    check "$1: the dialog appears" wait_dialog
    click_fullscreen
    check "$1: Fullscreen set" eventually fullscreen_set
    DIALOG=$WIN
}

boxes_shown() { grep -c "$BOX:" "$T/stderr" 2>/dev/null; }
box_showing() { xdotool search --onlyvisible --name "^$BOX\$" >/dev/null 2>&1; }
launcher_running() { kill -0 "$launcher_pid" 2>/dev/null; }

# The box shows; WIN is its window, focused as a window manager would.
the_box_shows() {
    wait_window "$BOX" && xdotool windowfocus --sync "$WIN"
}

# However the box was answered, the launcher ends after one box, the file
# as it was, and the game starts once.
one_box_then_the_game() { # case
    wait_launcher
    check "$1: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$1: one box (saw $(boxes_shown))" test "$(boxes_shown)" -eq 1
    check "$1: config.ini as it was" cmp "$T/before.ini" "$SETTINGS/config.ini"
    check "$1: the game started once" one_game_started
}

# Held on the box for a second: the press answers it once, and its
# auto-repeat nothing more.
for key in Return space; do
    start_read_only "$key held on the box"
    press_key Return
    check "$key held on the box: the box shows" the_box_shows
    screenshot "box-before-$key-held"
    xdotool keydown "$key"
    sleep 1
    xdotool keyup "$key"
    one_box_then_the_game "$key held on the box"
done

# Two presses of Return on the dialog, 0 to 40 ms apart: one save, one box.
# The second press may answer the box or come before it could be seen;
# then the box waits for a press of its own.
for gap in 0 20 40; do
    start_read_only "two Returns $gap ms apart"
    xdotool windowfocus --sync "$DIALOG" key --delay "$gap" Return Return
    sleep 1
    if launcher_running && box_showing; then
        the_box_shows && press_key Return
    fi
    one_box_then_the_game "two Returns $gap ms apart"
done

# Return held on the dialog: the press saves, and its auto-repeat never
# answers the box that says why the save failed.
start_read_only "Return held on the dialog"
xdotool windowfocus --sync "$DIALOG" keydown Return
check "Return held on the dialog: the box shows" wait_window "$BOX"
sleep 1.5
check "Return held on the dialog: the box still shows after 1.5 s of auto-repeat" box_showing
screenshot_screen held-on-the-dialog
xdotool keyup Return
check "Return held on the dialog: the box waits for a press" launcher_running
the_box_shows && press_key Return
one_box_then_the_game "Return held on the dialog"

# The player makes config.ini writable while the box says it was not saved,
# and answers with three quick presses: the box was true, and stays so.
start_read_only "made writable meanwhile"
press_key Return
check "made writable meanwhile: the box shows" the_box_shows
chmod 0644 "$SETTINGS/config.ini"
xdotool key --delay 20 Return Return Return
sleep 1
one_box_then_the_game "made writable meanwhile"

# The keys stay with the dialog through the open list, typed where the
# session sends them (the dialog is focused once, as a session does, and
# the pointer rests over it): Space opens the list, Down moves, Return picks;
# Space opens it again, Escape closes it; then Return saves the entry
# picked.
forget_game
rm -rf "$SETTINGS"
start_launcher
check "the list by keys: the dialog appears" wait_dialog
DIALOG=$WIN
xdotool mousemove --window "$DIALOG" 150 175 windowfocus --sync "$DIALOG" key Tab Tab Tab Tab
check "the list by keys: Tab reaches the choice" eventually at Mode
check "the list by keys: Space opens the list" opens_window xdotool key space
screenshot_screen list-by-keys-open
xdotool key Down
check "the list by keys: Return picks and closes it" closes_window xdotool key Return
check "the list by keys: Space opens it again" opens_window xdotool key space
check "the list by keys: Escape closes it" closes_window xdotool key Escape
screenshot_screen list-by-keys-closed
xdotool key Return
wait_launcher
check "the list by keys: then Return saves (status $STATUS)" test -e "$SETTINGS/config.ini"
check "the list by keys: and the game starts" one_game_started
