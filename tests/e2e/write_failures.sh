#!/usr/bin/env bash
# Saves that fail while the dialog is open: the settings directory taken
# away, no file descriptor left, a full file system. Each time the player is
# told, the game still starts, the old config.ini is byte-identical and no
# temporary is left.
#
# The full file system is a small tmpfs, mounted in a mount namespace of the
# script's own so that the mount cannot outlive it: root's, or for anyone
# else one in a user namespace where they are root, where the kernel lets
# users make one.
if [ -z "${E2E_PRIVATE_MOUNTS:-}" ]; then
    for as in "" "--map-root-user"; do
        if unshare $as -m --propagation private true 2>/dev/null; then
            E2E_PRIVATE_MOUNTS=1 exec unshare $as -m --propagation private "$0" "$@"
        fi
    done
fi
. "$(dirname "$0")/lib.sh"

make_unlimited_game "$WORK/Gladmere.exe"
printf '# tuned by hand\n[gfx]\nfullscreen=false\nscreen_w=1366\nscreen_h=768\n' >"$T/old.ini"

# Opens the dialog on the old file and changes a setting, so that a save
# that went through would show.
open_and_change() { # what
    mkdir -p "$SETTINGS"
    cp "$T/old.ini" "$SETTINGS/config.ini"
    rm -f "$STARTED"
    start_launcher
    check "$1: the dialog appears" wait_dialog
    click_fullscreen
}
save_and_check() { # what, directory that should hold the old file, reason
    click_save_and_play
    check "$1: the player is told" answer_box "Settings not saved" "${1// /-}"
    wait_launcher
    check "$1: the reason on standard error" grep -qF "$3" "$T/stderr"
    check "$1: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$1: the game started" games_started 1
    check "$1: the old file is byte-identical" cmp "$T/old.ini" "$2/config.ini"
    check "$1: no temporary left" test "$(ls -A "$2")" = config.ini
}

# Another program moves the settings directory away before the save.
open_and_change "directory moved away"
mv "$SETTINGS" "$T/moved"
save_and_check "directory moved away" "$T/moved" "the settings folder could not be written to (it does not exist)"
check "directory moved away: the save did not bring it back" test ! -e "$SETTINGS"
rm -rf "$T/moved"

# Every descriptor the launcher may have is in use when it saves: the limit
# is lowered, from outside, to its lowest free descriptor number. A
# sanitized launcher is left out: the sanitizers probe memory through a pipe
# of their own and, without one, report faults that are not there.
if [ -z "${ASAN_OPTIONS:-}" ]; then
    open_and_change "no descriptor left"
    lowest_free=0
    while [ -e "/proc/$launcher_pid/fd/$lowest_free" ]; do
        lowest_free=$((lowest_free + 1))
    done
    check "no descriptor left: limit lowered to $lowest_free" prlimit --pid "$launcher_pid" --nofile="$lowest_free":
    save_and_check "no descriptor left" "$SETTINGS" "could not be read (too many files are open)"
else
    skip "no descriptor left (the sanitizers need descriptors of their own)"
fi

# A file system with no room left, not even for the first byte.
if [ -n "${E2E_PRIVATE_MOUNTS:-}" ] && mkdir -p "$SETTINGS" && mount -t tmpfs -o size=64k tmpfs "$SETTINGS"; then
    open_and_change "full file system"
    head -c 1000000 /dev/zero >"$T/filler-source"
    cp "$T/filler-source" "$SETTINGS/filler" 2>/dev/null
    check "full file system: it is full" test "$(df --output=avail "$SETTINGS" | tail -n 1)" -eq 0
    click_save_and_play
    check "full file system: the player is told" answer_box "Settings not saved" full-file-system
    wait_launcher
    check "full file system: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "full file system: the reason on standard error" grep -qF "the disk is full" "$T/stderr"
    check "full file system: the game started" games_started 1
    check "full file system: the old file is byte-identical" cmp "$T/old.ini" "$SETTINGS/config.ini"
    check "full file system: no temporary left" test "$(ls -A "$SETTINGS" | tr '\n' ' ')" = "config.ini filler "
    umount "$SETTINGS"
else
    skip "full file system (mounting a tmpfs needs a private mount namespace, which neither root nor a user namespace gave)"
fi
finish
