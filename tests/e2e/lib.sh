# Shared by the end-to-end tests: the real launcher on the virtual display
# that scripts/with-xvfb gave this test, a private home and working
# directory, and small scripts standing in for the game.
#
# Expects LAUNCHER (the binary), XPROBE (tests/e2e/xprobe) and SHOTS (where
# screenshots go) in the environment.

set -uo pipefail

T=$(mktemp -d /tmp/launcher-e2e-XXXXXX)
trap 'e2e_cleanup' EXIT
export HOME="$T/home"
export XDG_CONFIG_HOME="$HOME/.config"
SETTINGS="$XDG_CONFIG_HOME/Tallowick/Gladmere"
WORK="$T/work"
mkdir -p "$HOME" "$WORK"
STARTED="$T/started.log"

# The X tools wait for ever where a window is missing: xwininfo, xprop and
# import given no window (an empty id, or 0) ask for a click on one, import
# of a window closed meanwhile does too, and xdotool's --sync waits for a
# change that may never come. Here each gives up after X_TOOL_SECONDS, or at
# once without a window, and says what it waited for.
X_TOOL_SECONDS=20
x_tool() { # tool, then its arguments
    local tool=$1 arg previous= status
    shift
    for arg in "$@"; do
        case $previous:$arg in
        -id:"" | -id:0 | -id:0x0 | -window:"" | -window:0 | -window:0x0)
            echo "$tool: no window to look at (the id was \"$arg\")" >&2
            return 1
            ;;
        -window:root) ;;
        -window:*)
            if [ "$tool" = import ] &&
                ! timeout "$X_TOOL_SECONDS" xwininfo -id "$arg" >/dev/null 2>&1; then
                echo "import: window $arg has gone" >&2
                return 1
            fi
            ;;
        esac
        previous=$arg
    done
    timeout "$X_TOOL_SECONDS" "$tool" "$@"
    status=$?
    [ "$status" -ne 124 ] || echo "$tool $*: no answer in $X_TOOL_SECONDS s, given up" >&2
    return "$status"
}
xwininfo() { x_tool xwininfo "$@"; }
xprop() { x_tool xprop "$@"; }
import() { x_tool import "$@"; }
xdotool() { x_tool xdotool "$@"; }

passed=0
failed=0
skipped=0
launcher_pid=
WIN=

e2e_cleanup() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    rm -rf "$T"
}

check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what" >&2
    fi
}

# A part of the test that cannot run here, and why. The test then ends as
# skipped (status 77, which CTest reports as such) once the rest has passed,
# and make test lists the reason.
skip() { # why
    skipped=$((skipped + 1))
    echo "skipped: $*"
}

finish() {
    echo "$passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ] || return 1
    [ "$skipped" -eq 0 ] || return 77
}

# Waiting for a condition, not for a time: polled every twentieth of a
# second.
within() { # whole seconds, then a command that must succeed within them
    local deadline
    deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# The window redraws after a key or a click has been handled; on a busy
# machine that may take a moment.
eventually() { # a command that must succeed within five seconds
    within 5 "$@" 2>/dev/null || "$@"
}

# How long something that should not happen is given to show itself: a game
# started by mistake records itself, a file written by mistake appears, a
# launcher that should stay ends, each within far less than this.
QUIET_SECONDS=1

# Nothing happened: the command never succeeded in that many seconds.
nothing_within() { # whole seconds, then a command that must not succeed
    ! within "$@"
}

# A stand-in game: appends one line about how it was started to $STARTED.
make_game() { # path [seconds to stay running]
    cat >"$1" <<SCRIPT
#!/bin/sh
echo "name=\$(basename "\$0") argv0=\$0 cwd=\$(pwd) marker=\${E2E_MARKER:-}" >> "$STARTED"
echo \$\$ > "$T/\$(basename "\$0").pid"
sleep ${2:-0}
SCRIPT
    chmod +x "$1"
}

# A stand-in game for a launcher started with too few descriptors or too
# small a file-size limit: it lifts both limits it inherits, then records its
# start.
make_unlimited_game() { # path
    cat >"$1" <<SCRIPT
#!/bin/bash
ulimit -S -n 1024
ulimit -S -f unlimited
echo started >>"$STARTED"
SCRIPT
    chmod +x "$1"
}

start_launcher() { # [arguments for the launcher]
    (cd "$WORK" && exec "$LAUNCHER" "$@" 2>"$T/stderr") &
    launcher_pid=$!
}

# Waits until a visible window of that exact title is mapped; sets WIN.
# Without one, the screen as it was is kept.
wait_window() { # title
    local deadline=$((SECONDS + 20))
    WIN=
    while [ -z "$WIN" ] && [ "$SECONDS" -lt "$deadline" ]; do
        # xdotool gives up at an X error, as when a window it looks at is
        # destroyed meanwhile (Wine makes and drops a few as it starts).
        WIN=$(timeout $((deadline - SECONDS)) xdotool search --sync --onlyvisible --name "^$1\$" \
            2>/dev/null | head -n 1)
        [ -n "$WIN" ] || sleep 0.1
    done
    if [ -z "$WIN" ]; then
        echo "no window titled '$1' appeared" >&2
        screenshot_screen "no-window-$(date +%s)"
        return 1
    fi
    # Mapped is not yet drawn: its first picture has more than one colour
    # and holds still.
    eventually "$XPROBE" drawn "$WIN"
}

wait_dialog() { wait_window "Gladmere Launcher"; }

# The launcher's message box of that title: waits for it, keeps a screenshot
# and presses its OK button with Return, as a player would. WIN is the
# dialog's window again afterwards.
answer_box() { # title, screenshot name
    local dialog=$WIN
    wait_window "$1" || return 1
    screenshot "$2"
    press_key Return
    WIN=$dialog
}

# Runs a command that opens a menu or list, and waits until it shows.
opens_window() { # command
    local before
    before=$("$XPROBE" shown)
    "$@"
    eventually windows_shown_other_than "$before"
}

# Runs a command that closes a menu or list, and waits until it has gone and
# WIN is drawn again.
closes_window() { # command
    local before
    before=$("$XPROBE" shown)
    "$@"
    eventually windows_shown_other_than "$before" && eventually "$XPROBE" drawn "$WIN"
}
windows_shown_other_than() { [ "$("$XPROBE" shown)" -ne "$1" ]; }

press_key() { # key, sent to WIN
    xdotool windowfocus --sync "$WIN" key "$1"
}

# Waits for the launcher to end; sets STATUS. A launcher still there after
# LAUNCHER_END_SECONDS hangs: it is killed, its status is 124, and that
# alone fails the test, whatever is checked afterwards.
LAUNCHER_END_SECONDS=20
wait_launcher() {
    if ! within "$LAUNCHER_END_SECONDS" not kill -0 "$launcher_pid" 2>/dev/null; then
        # The screen as the launcher left it, before its windows go with it.
        local shot
        shot="killed-$(date +%s)"
        screenshot_screen "$shot"
        kill -9 "$launcher_pid"
        wait "$launcher_pid" 2>/dev/null
        STATUS=124
        failed=$((failed + 1))
        echo "FAIL: the launcher was still running after $LAUNCHER_END_SECONDS s and was killed" \
            "(the screen then: $SHOTS/$shot.png)" >&2
    else
        wait "$launcher_pid"
        STATUS=$?
    fi
    launcher_pid=
}

# Where a window's middle is on the screen, as the X server has it.
centre_of() { # window
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print int(x + w / 2), int(y + h / 2)}'
}
# The middles of two windows no further apart than the difference of their
# frames can make (a title bar, at most).
near() { # x1 y1 x2 y2
    local dx=$(($1 - $3)) dy=$(($2 - $4))
    [ "${dx#-}" -le 24 ] && [ "${dy#-}" -le 24 ]
}

pixel() { "$XPROBE" pixel "$WIN" "$1" "$2"; }
count_colour() { "$XPROBE" count "$WIN" "$@"; }
at_least() { [ "$1" -ge "$2" ]; }

# Without a window (none appeared), the whole screen: import given no
# window would wait for someone to click one.
screenshot() { # name
    mkdir -p "$SHOTS"
    import -window "${WIN:-root}" "$SHOTS/$1.png"
}

# The whole screen, for what lies outside the dialog's window (its menus).
screenshot_screen() { # name
    mkdir -p "$SHOTS"
    import -window root "$SHOTS/$1.png"
}

# True while the game of that name, started by the launcher, still runs.
game_running() { # name
    within 5 test -s "$T/$1.pid" && kill -0 "$(cat "$T/$1.pid")" 2>/dev/null
}

# Widgets by their place in the dialog (x y inside the window).
# The click is queued, not yet handled: what it changes is checked with
# `eventually`.
click_at() { # x y
    xdotool mousemove --window "$WIN" "$1" "$2" click 1
}
click_save_and_play() { click_at 260 170; }
click_windowed() { click_at 27 42; }
click_fullscreen() { click_at 27 57; }
click_opengl() { click_at 27 77; }
click_linear_filter() { click_at 27 97; }
click_reverb() { click_at 212 42; }

# A set radio or check button has a blue indicator; a clear one none.
indicator_set() { # x y of the indicator's corner
    [ "$(count_colour "$1" "$2" 14 14 0 0 255)" -gt 10 ]
}
windowed_set() { indicator_set 20 35; }
fullscreen_set() { indicator_set 20 50; }
opengl_set() { indicator_set 20 70; }
linear_filter_set() { indicator_set 20 90; }
reverb_set() { indicator_set 205 35; }
not() { ! "$@"; }

# The yellow mark of the focus, which the keyboard and a controller bring.
yellow() { count_colour "$1" "$2" "$3" "$4" 255 255 0; }
# The controls' part of the dialog: everything below the frames' labels,
# which are yellow themselves.
marks_anywhere() { yellow 0 28 330 164; }

# The mark around x y w h: two rings, along the edge and one pixel outside,
# and no yellow anywhere else below the labels.
marked() { # name x y w h
    local inside total width=$(($4 + 2 + 40))
    [ $(($2 - 1 + width)) -le 330 ] || width=$((330 - $2 + 1))
    inside=$(yellow $(($2 - 1)) $(($3 - 1)) "$width" $(($5 + 2)))
    total=$(marks_anywhere)
    [ "$inside" -ge $((2 * ($4 + $5))) ] && [ "$inside" -eq "$total" ] ||
        { echo "$1: $inside yellow pixels at the control, $total in all" >&2; return 1; }
}

no_marks() { test "$(marks_anywhere)" -eq 0; }

# The mark is around that control.
at() { # control: its mark is shown there
    case $1 in
    Windowed) marked "$@" 20 35 90 15 ;;
    Fullscreen) marked "$@" 20 50 95 15 ;;
    OpenGL) marked "$@" 20 70 75 15 ;;
    Linear-Filter) marked "$@" 20 90 100 15 ;;
    Mode) marked "$@" 65 111 115 25 ;;
    Reverb) marked "$@" 205 35 70 15 ;;
    Save-and-Play) marked "$@" 200 158 120 25 ;;
    esac
}

# The dialog's size and look as drawn, with the defaults of a fresh account.
check_fresh_dialog() {
    local geometry
    geometry=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    check "the dialog is 330 x 192 (got $geometry)" test "$geometry" = 330x192
    check "dark grey background (got $(pixel 3 3))" test "$(pixel 3 3)" = "85 85 85"
    check "the button is blue" at_least "$(count_colour 200 158 120 25 0 0 255)" 1500
    check "the Display label is yellow" at_least "$(count_colour 10 0 90 25 255 255 0)" 10
    check "the Audio label is yellow" at_least "$(count_colour 200 0 60 25 255 255 0)" 10
    check "the switch labels are white" at_least "$(count_colour 35 35 80 15 255 255 255)" 20
    # The defaults: fullscreen, linear filtering and reverb on, OpenGL off.
    check "Fullscreen is set" fullscreen_set
    check "Windowed is clear" not windowed_set
    check "OpenGL is clear" not opengl_set
    check "Linear Filter is set" linear_filter_set
    check "Reverb is set" reverb_set
}

# Escape and the window manager's close request (a close box's click) each
# end the launcher with status 0, writing nothing and starting nothing.
check_ways_out_change_nothing() {
    local way
    for way in escape close-request; do
        start_launcher
        check "$way: the dialog appears" wait_dialog
        if [ "$way" = escape ]; then
            press_key Escape
        else
            "$XPROBE" close "$WIN"
        fi
        wait_launcher
        check "$way: status 0 (got $STATUS)" test "$STATUS" -eq 0
        check "$way: no config.ini written" test ! -e "$SETTINGS/config.ini"
        check "$way: nothing else in the settings directory" test -z "$(ls -A "$SETTINGS")"
        check "$way: no game started" no_game_started
    done
}

no_game_started() { nothing_within "$QUIET_SECONDS" test -e "$STARTED"; }

# Every line of the file ends in CR LF, as Windows writes text, and there
# is at least one.
crlf_only() { # file
    [ -s "$1" ] && ! grep -q $'[^\r]$' "$1" && ! grep -q '^$' "$1"
}

# Exactly that many games started: the game scripts write one line each,
# and no further one follows within QUIET_SECONDS.
games_started() { # count
    [ "$1" -eq 0 ] || within 10 games_at_least "$1"
    nothing_within "$QUIET_SECONDS" games_at_least $(($1 + 1))
    [ "$(game_lines)" -eq "$1" ] || { echo "$(game_lines) games started, not $1" >&2; return 1; }
}
game_lines() { if [ -e "$STARTED" ]; then wc -l <"$STARTED"; else echo 0; fi; }
games_at_least() { [ "$(game_lines)" -ge "$1" ]; }
