#!/usr/bin/env bash
# A launcher started with its standard streams closed, or with standard
# error a pipe whose reader has gone: the boxes still appear, the game
# still starts (with the streams as given, a closed one as /dev/null, and
# SIGPIPE as the launcher got it), and the launcher ends.
. "$(dirname "$0")/lib.sh"

# The stand-in game records where its standard streams lead and which
# signals it ignores.
cat >"$T/game" <<SCRIPT
#!/bin/sh
in=\$(readlink /proc/\$\$/fd/0) out=\$(readlink /proc/\$\$/fd/1) err=\$(readlink /proc/\$\$/fd/2)
ignored=\$(sed -n 's/^SigIgn:\t*//p' /proc/\$\$/status)
echo "in=\$in out=\$out err=\$err ignored=\$ignored" >>"$STARTED"
SCRIPT
chmod +x "$T/game"

# A pipe nobody reads any more: the reading end is closed before the
# launcher starts.
mkfifo "$T/fifo"
exec 7<>"$T/fifo" 8>"$T/fifo" 7<&-

# The launcher with its streams as each case gives them.
start_with() { # how
    case $1 in
    "2>&-") (cd "$WORK" && exec "$LAUNCHER" 8>&- 2>&-) & ;;
    "<&- >&- 2>&-") (cd "$WORK" && exec "$LAUNCHER" 8>&- <&- >&- 2>&-) & ;;
    "2> broken pipe") (cd "$WORK" && exec "$LAUNCHER" 2>&8 8>&-) & ;;
    "SIGPIPE ignored") (trap '' PIPE && cd "$WORK" && exec "$LAUNCHER" 8>&- 2>"$T/stderr") & ;;
    esac
    launcher_pid=$!
}

# The SIGPIPE bit of a signal mask.
ignores_sigpipe() { (((0x$1 >> 12) & 1)); }

for how in "2>&-" "<&- >&- 2>&-" "2> broken pipe" "SIGPIPE ignored"; do
    case $how in
    "2>&-") shot=stderr-closed ;;
    "<&- >&- 2>&-") shot=all-closed ;;
    "2> broken pipe") shot=stderr-broken-pipe ;;
    *) shot=sigpipe-ignored ;;
    esac
    # Settings that cannot be saved: the box, then the game.
    rm -rf "$WORK" "$STARTED" "$SETTINGS"
    mkdir -p "$WORK" "$SETTINGS"
    cp "$T/game" "$WORK/Gladmere.exe"
    : >"$SETTINGS/config.ini"
    chmod 0444 "$SETTINGS/config.ini"
    start_with "$how"
    check "$how, not saved: the dialog appears" wait_dialog
    click_save_and_play
    check "$how, not saved: the box appears" answer_box "Settings not saved" "not-saved-$shot"
    wait_launcher
    check "$how, not saved: the launcher ends with status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$how, not saved: the game started" games_started 1
    record=$(cat "$STARTED" 2>/dev/null)
    case $how in
    "2>&-")
        check "$how: the game's standard error is /dev/null ($record)" grep -q "err=/dev/null " "$STARTED"
        ;;
    "<&- >&- 2>&-")
        check "$how: the game's streams are /dev/null ($record)" \
            grep -q "in=/dev/null out=/dev/null err=/dev/null " "$STARTED"
        ;;
    "2> broken pipe")
        check "$how: the game's standard error is the pipe ($record)" grep -qF "err=$T/fifo " "$STARTED"
        ;;
    esac
    if [ "$how" = "SIGPIPE ignored" ]; then
        check "$how: the game ignores SIGPIPE too ($record)" ignores_sigpipe "${record##*ignored=}"
        continue
    fi
    check "$how: the game does not ignore SIGPIPE ($record)" not ignores_sigpipe "${record##*ignored=}"

    # No game: the box, then status 1.
    rm -f "$WORK/Gladmere.exe" "$STARTED"
    start_with "$how"
    check "$how, no game: the dialog appears" wait_dialog
    click_save_and_play
    check "$how, no game: the box appears" answer_box "Settings not saved" "no-game-1-$shot"
    check "$how, no game: then the box about the game" answer_box "Game not started" "no-game-2-$shot"
    wait_launcher
    check "$how, no game: the launcher ends with status 1 (got $STATUS)" test "$STATUS" -eq 1
done

# No X server: a line that says so, and status 1, whatever the
# streams.
DISPLAY=:9999 timeout 10 "$LAUNCHER" 2>"$T/stderr" 8>&-
status=$?
check "no display: status 1 (got $status)" test $status -eq 1
check "no display: it says so" grep -q "cannot show the dialog: it needs an X display" "$T/stderr"
DISPLAY=:9999 timeout 10 "$LAUNCHER" 8>&- <&- >&- 2>&-
status=$?
check "no display, streams closed: status 1 (got $status)" test $status -eq 1
finish
