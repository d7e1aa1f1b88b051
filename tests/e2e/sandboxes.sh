#!/usr/bin/env bash
# The launcher in a sandbox, as desktop sandboxes and rootless containers run
# it: a user namespace that maps the player alone, where root's folders show
# as belonging to nobody. "Save and Play!" saves there as anywhere, and the
# game starts. The player is an account of their own (not root), with a
# home under folders of root's only, as /home is: a file system of the
# test's own bound over /mnt, in a mount namespace of its own.
. "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ]; then
    skip "needs root, to play a player with an account of their own"
    finish
    exit
fi
player=54321
if ! setpriv --reuid=$player --regid=$player --clear-groups unshare --user --map-current-user true 2>/dev/null; then
    skip "the kernel lets no user make a user namespace here"
    finish
    exit
fi

chmod 0755 "$T"
PLAYER_HOME="$T/player"
# Where the player can reach it: the build may lie in a folder of root's
# only (a clone in a private temporary folder).
cp "$LAUNCHER" "$T/gladmere-launcher"

# Runs the launcher in the sandbox that $1 names, as the player, with the
# player's home at /mnt.
start_sandboxed() { # unshare | bubblewrap
    local sandbox
    case $1 in
    unshare) sandbox=(unshare --user --map-current-user) ;;
    # The machine's folders read-only, the home and the test's own folder
    # (the game's, and where it records its start) writable.
    bubblewrap) sandbox=(bwrap --unshare-user --die-with-parent --ro-bind / / --bind /mnt /mnt
        --bind "$T" "$T" --dev /dev --proc /proc --chdir "$WORK") ;;
    esac
    unshare --mount --propagation private sh -c 'mount --bind "$1" /mnt && shift && exec "$@"' \
        sh "$PLAYER_HOME" sh -c 'cd "$1" && shift && exec "$@"' sh "$WORK" \
        setpriv --reuid=$player --regid=$player --clear-groups \
        env HOME=/mnt XDG_CONFIG_HOME=/mnt/.config "${sandbox[@]}" "$T/gladmere-launcher" 2>"$T/stderr" &
    launcher_pid=$!
}

for sandbox in unshare bubblewrap; do
    rm -rf "$PLAYER_HOME" "$STARTED"
    mkdir -p "$PLAYER_HOME/.config/Tallowick/Gladmere"
    printf '[gfx]\nfullscreen=true\nscreen_w=1366\n' >"$PLAYER_HOME/.config/Tallowick/Gladmere/config.ini"
    make_game "$WORK/Gladmere.exe"
    # What the game writes, made the player's.
    touch "$STARTED" "$T/Gladmere.exe.pid"
    chown -R $player:$player "$PLAYER_HOME" "$WORK" "$STARTED" "$T/Gladmere.exe.pid"
    start_sandboxed $sandbox
    check "$sandbox: the dialog appears" wait_dialog
    check "$sandbox: the file was read (Fullscreen set)" eventually fullscreen_set
    click_windowed
    check "$sandbox: Windowed set" eventually windowed_set
    click_save_and_play
    wait_launcher
    check "$sandbox: status 0 (got $STATUS)" test "$STATUS" -eq 0
    check "$sandbox: no box, nothing said ($(cat "$T/stderr"))" test ! -s "$T/stderr"
    check "$sandbox: the game started" games_started 1
    config="$PLAYER_HOME/.config/Tallowick/Gladmere/config.ini"
    check "$sandbox: saved: windowed" grep -qx "fullscreen=false" "$config"
    check "$sandbox: the size kept" grep -qx "screen_w=1366" "$config"
    check "$sandbox: the file is still the player's" test "$(stat -c %u "$config")" = $player
done
finish
