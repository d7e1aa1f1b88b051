#!/usr/bin/env bash
# A game that the system will not start: the player is told what and why in
# a box titled "Game not started", and the launcher ends with status 1. The
# settings were saved before, as always.
. "$(dirname "$0")/lib.sh"

# The player presses Save and Play! and answers the box.
play_and_answer() { # what
    rm -f "$STARTED" "$SETTINGS/config.ini"
    click_save_and_play
    check "$1: the player is told" answer_box "Game not started" "${1// /-}"
    wait_launcher
    check "$1: status 1 (got $STATUS)" test "$STATUS" -eq 1
    check "$1: the settings were saved" test -s "$SETTINGS/config.ini"
}

# Copied without its permission to run.
make_game "$WORK/Gladmere.exe"
chmod -x "$WORK/Gladmere.exe"
start_launcher
check "not executable: the dialog appears" wait_dialog
play_and_answer "not executable"
check "not executable: nothing started" games_started 0
check "not executable: the reason on standard error" grep -qF "Game not started: Gladmere.exe could not be started: it is not marked as a program that may be run ($WORK/Gladmere.exe)" "$T/stderr"

# A program for Windows on a system that cannot run it.
printf 'MZ\x90\0\3\0\0\0' >"$WORK/Gladmere.exe"
head -c 120 /dev/zero >>"$WORK/Gladmere.exe"
chmod +x "$WORK/Gladmere.exe"
if [ -d /proc/sys/fs/binfmt_misc ] && grep -qs 'MZ\|4d5a' /proc/sys/fs/binfmt_misc/* 2>/dev/null; then
    skip "a Windows program (this system hands them to an emulator)"
else
    start_launcher
    check "Windows program: the dialog appears" wait_dialog
    play_and_answer "Windows program"
    check "Windows program: the reason on standard error" grep -qF "it is not a program this system can run ($WORK/Gladmere.exe)" "$T/stderr"
fi

# The folder the launcher was started from removed while the dialog is open.
rm -rf "$WORK"
mkdir -p "$WORK"
make_game "$WORK/Gladmere.exe"
start_launcher
check "folder removed: the dialog appears" wait_dialog
rm -rf "$WORK"
play_and_answer "folder removed"
check "folder removed: nothing started" games_started 0
check "folder removed: the reason on standard error" grep -qF "the folder the launcher was started from no longer exists" "$T/stderr"

# What the box says, case by case: which names were looked for in which
# folder and what was found there, and what the player can do. Each case
# sets up $WORK and sets LAUNCHED (the launcher it starts) and EXPECTED.
here=$(cd "$(dirname "$LAUNCHER")" && pwd)
advice=$'\n\nStart the launcher from the game\'s folder.'
player=

# Started from the game's folder, with neither game in it.
launcher_in_empty_folder() {
    cp "$LAUNCHER" "$WORK/gladmere-launcher"
    LAUNCHED=$WORK/gladmere-launcher
    EXPECTED="Neither Gladmere.exe nor GladmereDemo.exe is in the folder the launcher was started from ($WORK).$advice"
}

# The commonest mistake: the launcher beside the full game, started from
# somewhere else.
started_elsewhere() {
    mkdir -p "$T/game"
    cp "$LAUNCHER" "$T/game/gladmere-launcher"
    make_game "$T/game/Gladmere.exe"
    LAUNCHED=$T/game/gladmere-launcher
    EXPECTED="Neither Gladmere.exe nor GladmereDemo.exe is in the folder the launcher was started from ($WORK). Nor is GladmereDemo.exe beside the launcher ($T/game). Gladmere.exe is there, but is started only when the launcher is started from that folder.$advice"
}

# Gladmere.exe is a link to a game that has gone.
dangling_link() {
    ln -s "$T/gone/Gladmere.exe" "$WORK/Gladmere.exe"
    LAUNCHED=$LAUNCHER
    EXPECTED="GladmereDemo.exe is not in the folder the launcher was started from ($WORK), and Gladmere.exe there is a link to $T/gone/Gladmere.exe, which does not exist. Nor is GladmereDemo.exe beside the launcher ($here).$advice"
}

# A working folder the player may not look into (root may look anywhere,
# so the launcher runs as an ordinary player then). It is closed once the
# launcher's shell is in it, which the player could not enter otherwise.
unsearchable_folder() {
    make_game "$WORK/Gladmere.exe"
    closed_once_in=yes
    [ "$(id -u)" -eq 0 ] && player=65534
    LAUNCHED=$LAUNCHER
    EXPECTED="Gladmere.exe and GladmereDemo.exe could not be looked for in the folder the launcher was started from ($WORK): you are not allowed to look into it. Nor is GladmereDemo.exe beside the launcher ($here).$advice"
}

# A program whose loader is missing, as a 32-bit game's is without the
# system's 32-bit libraries: a real program with its loader renamed.
missing_loader() {
    local loader
    loader=$(readelf -l /bin/true | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')
    LOADER=${loader%?}X
    perl -0777 -pe "s|\Q$loader\E|$LOADER|" /bin/true >"$WORK/Gladmere.exe"
    chmod +x "$WORK/Gladmere.exe"
    LAUNCHED=$LAUNCHER
    EXPECTED="Gladmere.exe could not be started: it needs $LOADER, which is missing ($WORK/Gladmere.exe)."
}

# In the launcher's shell, once it is in the working folder.
enter_work() {
    cd "$WORK" || return
    [ -z "$closed_once_in" ] || chmod 0 "$WORK"
}

for case in launcher_in_empty_folder started_elsewhere dangling_link unsearchable_folder missing_loader; do
    chmod -R u+rwx "$T" 2>/dev/null
    chown -R "$(id -u):$(id -g)" "$HOME"
    rm -rf "$WORK" "$T/game" "$STARTED"
    mkdir -p "$WORK"
    player= closed_once_in=
    $case
    if [ -n "$player" ]; then
        # Enough to reach the folders below, and no more: a folder others may
        # write to would stop the save before the game is looked for.
        chmod 0711 "$T"
        chown -R "$player:$player" "$HOME"
        (enter_work && exec setpriv --reuid=$player --regid=$player --clear-groups "$LAUNCHED" 2>"$T/stderr") &
    else
        (enter_work && exec "$LAUNCHED" 2>"$T/stderr") &
    fi
    launcher_pid=$!
    check "$case: the dialog appears" wait_dialog
    click_save_and_play
    check "$case: the player is told" answer_box "Game not started" "$case"
    wait_launcher
    check "$case: status 1 (got $STATUS)" test "$STATUS" -eq 1
    check "$case: nothing started" games_started 0
    stderr=$(cat "$T/stderr")
    check "$case: the box says what was found where (got: $stderr)" \
        test "${stderr#*Game not started: }" = "$EXPECTED"
done
finish
