#!/usr/bin/env bash
# The launcher writes nothing in the Wine prefix outside the player's
# settings folder, %APPDATA%\Tallowick\Gladmere: every file created or
# changed by a start closed with Escape, and by a save, is listed, and
# each must lie there; nor does it change the registry. FLTK's options
# that a player has set in its own preferences file still count. The registry
# reaches its files when Wine's server ends, so the server is ended around
# each run.
. "$(dirname "$0")/lib.sh"

settings_rel=${SETTINGS#"$WINEPREFIX/"}

stop_wine() {
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w 2>/dev/null
}

# One line per file and folder: its kind, time, size and path. The game's
# and the test's own folders are not part of the prefix. Beside it, the
# registry's keys and values, without the times Wine stamps on them.
snapshot() {
    find "$WINEPREFIX" -path "$WINEPREFIX/dosdevices" -prune -o -printf '%P\t%y %T@ %s\n' |
        LC_ALL=C sort >"$1"
    local reg
    for reg in system.reg user.reg userdef.reg; do
        awk -v reg="$reg" '/^\[/ { sub(/\] [0-9]+$/, "]"); key = $0; next }
            /^#/ || /^$/ { next }
            { print reg ": " key " " $0 }' "$WINEPREFIX/$reg"
    done >"$1.registry"
}

# The registry's lines added or removed between two snapshots.
registry_changes() { # before after
    diff "$1.registry" "$2.registry" | sed -n 's/^[<>] //p'
}

# The files created or changed between two snapshots, and the folders
# created (a folder's time changes with what is created in it).
written() { # before after
    LC_ALL=C join -t $'\t' -a 2 -e missing -o 0,1.2,2.2 "$1" "$2" |
        awk -F '\t' '$2 != $3 && ($3 !~ /^d/ || $2 == "missing") && $1 != "" { print $1 }'
}

# Files under the settings folder are expected; anything else is listed.
outside_settings() {
    grep -vxF -e "${settings_rel%/Gladmere}" -e "$settings_rel" | grep -v "^$settings_rel/" || true
}

# What Wine writes by itself for any program, here one that does nothing:
# its registry files, which the server rewrites whole when it ends.
stop_wine
snapshot "$T/before-nothing"
"$WINE" cmd /c exit 2>/dev/null
stop_wine
snapshot "$T/after-nothing"
wine_own=$(written "$T/before-nothing" "$T/after-nothing")
echo "written by Wine for any program: $(echo $wine_own)" >&2
wine_own_registry=$(registry_changes "$T/before-nothing" "$T/after-nothing")
echo "changed in the registry by Wine for any program:" >&2
sed 's/^/    /' <<<"$wine_own_registry" >&2

run_and_list() { # what, then how to end the dialog
    local what=$1
    stop_wine
    snapshot "$T/before"
    start_launcher
    check "$what: the dialog appears" wait_dialog
    "$2"
    wait_launcher
    check "$what: status 0 (got $STATUS)" test "$STATUS" -eq 0
    stop_wine
    snapshot "$T/after"
    local files
    files=$(written "$T/before" "$T/after")
    echo "$what: written in the prefix:" >&2
    sed 's/^/    /' <<<"$files" >&2
    local foreign
    foreign=$(grep -vxF -f <(echo "$wine_own") <<<"$files" | outside_settings)
    check "$what: nothing written outside the settings folder (outside: $(echo $foreign))" \
        test -z "$foreign"
    local registry
    registry=$(registry_changes "$T/before" "$T/after" | grep -vxF -f <(echo "$wine_own_registry"))
    echo "$what: changed in the registry, beyond what Wine changes for any program:" >&2
    sed 's/^/    /' <<<"$registry" >&2
    # Wine's display driver records the display adapters and monitors anew
    # whenever a program opens a window; nothing else may change.
    registry=$(grep -vF -e 'Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}' \
        -e 'Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}' <<<"$registry")
    check "$what: nothing else changed in the registry ($registry)" test -z "$registry"
}

escape() { press_key Escape; }
run_and_list "a start closed with Escape" escape
check "the settings folder was made" test -d "$SETTINGS"

make_game "$WORK/Gladmere.exe"
let_games_go
run_and_list "a save" click_save_and_play
check "the save wrote config.ini" test -s "$SETTINGS/config.ini"

# FLTK's options are still read where a player has set them, and their file
# is left as it is: with the focus mark switched off there, Tab moves the
# focus to "Fullscreen" without any mark, where it is otherwise outlined.
tab_to_fullscreen() {
    start_launcher
    wait_dialog
    press_key Tab
}
outline_shown() { at_least "$(count_colour 15 50 105 20 255 255 0)" 50; }
close_dialog() { # screenshot name
    screenshot "focus-$1"
    press_key Escape
    wait_launcher
}
tab_to_fullscreen
check "the focus is marked by default" eventually outline_shown
close_dialog default
options="$APPDATA_DIR/fltk.org/fltk.prefs"
mkdir -p "$(dirname "$options")"
printf '; FLTK preferences file format 1.0\n; vendor: fltk.org\n; application: fltk\n\n[options]\nVisibleFocus=0\n' \
    >"$options"
cp -p "$options" "$T/options"
tab_to_fullscreen
check "with VisibleFocus=0 in the player's fltk.prefs it is not" \
    nothing_within "$QUIET_SECONDS" outline_shown
close_dialog off
check "the player's fltk.prefs is left as it was" cmp "$T/options" "$options"
check "and not touched" test "$(stat -c %Y "$options")" = "$(stat -c %Y "$T/options")"
finish
