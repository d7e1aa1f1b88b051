#!/usr/bin/env bash
# "Save and Play!" cut short by SIGKILL at many moments, from before the
# click is handled until after the new file is in place: config.ini is always
# either the old file or the complete new one, never empty, mixed or missing.
# A save killed half-way may leave its temporary beside it (a later save
# removes it once it is clearly abandoned); that is allowed, nothing else is.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"

# A hand-edited file with a long line, so that the new file takes several
# writes and a kill can land between them, still well within the size of a
# file the launcher reads.
mkdir -p "$SETTINGS"
{
    printf '# tuned by hand\n[gfx]\nfullscreen = false\nscreen_w=1366\nscreen_h=768\n'
    printf '[audio]\nmusic_volume=0.35\n[input]\njoy_ability2=7\n'
    printf '[miscellaneous]\nversion=2\nlanguage='
    head -c 900000 /dev/zero | tr '\0' 'x'
    printf '\n'
} >"$T/old.ini"

# The player switches to Fullscreen and saves.
open_and_change() {
    cp "$T/old.ini" "$SETTINGS/config.ini"
    start_launcher
    wait_dialog && click_fullscreen
}

# Uncut, to learn the new file and how long the save takes to finish.
open_and_change || { finish; exit 1; }
began=$(date +%s%N)
click_save_and_play
wait_launcher
took_ms=$((($(date +%s%N) - began) / 1000000))
cp "$SETTINGS/config.ini" "$T/new.ini"
check "uncut: the save ended normally" test "$STATUS" -eq 0
check "uncut: the new file differs from the old" not cmp -s "$T/old.ini" "$T/new.ini"
check "uncut: the new file holds the change" grep -qx fullscreen=true "$T/new.ini"

runs=0 old=0 new=0 leftovers=0
# What a cut save left: config.ini exactly old or new, and nothing else but
# temporaries of the save.
judge() { # description
    runs=$((runs + 1))
    if cmp -s "$T/old.ini" "$SETTINGS/config.ini"; then
        old=$((old + 1))
        echo "$1: old file"
    elif cmp -s "$T/new.ini" "$SETTINGS/config.ini"; then
        new=$((new + 1))
        echo "$1: new file"
    else
        check "$1: config.ini is the old or the new file ($(wc -c <"$SETTINGS/config.ini" 2>&1) bytes)" false
        cp -r "$SETTINGS" "$SHOTS.$runs" 2>/dev/null
    fi
    local name
    for name in $(ls -A "$SETTINGS"); do
        case $name in
        config.ini) ;;
        config.ini.*.tmp) leftovers=$((leftovers + 1)) && rm -f "$SETTINGS/$name" ;;
        *) check "$1: nothing but config.ini and temporaries ($name)" false ;;
        esac
    done
}

# Killed at spread moments from the click on, over the time an uncut save
# took and a little more.
steps=16
for i in $(seq 0 $((steps - 1))); do
    delay_ms=$((i * took_ms * 5 / 4 / steps))
    open_and_change || continue
    click_save_and_play &
    clicker=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -9 "$launcher_pid" 2>/dev/null
    wait "$clicker"
    wait_launcher
    judge "killed ${delay_ms} ms after the click"
done

# Killed at a chosen microsecond after a step of the save is seen: a file
# created, its first write (or truncation), its closing after writing, the
# rename.
for cut in create:0 create:100 create:1000 modify:0 modify:30 modify:100 modify:300 modify:1000 \
    close_write:0 close_write:20 close_write:100 close_write:300 close_write:1000 \
    close_write:3000 moved_to:0 moved_to:200; do
    event=${cut%:*} us=${cut#*:}
    open_and_change || continue
    "$KILLWATCH" "$SETTINGS" "$launcher_pid" "$event" "$us" >"$T/killwatch.out" &
    watcher=$!
    within 2 grep -q ready "$T/killwatch.out"
    click_save_and_play
    wait "$watcher"
    check "$event +${us} us: the launcher was killed there" test $? -eq 0
    wait_launcher
    judge "killed ${us} us after $event of $(sed -n 2p "$T/killwatch.out")"
done

echo "$runs cut saves: $old left the old file, $new the new one; $leftovers temporaries left behind"
finish
