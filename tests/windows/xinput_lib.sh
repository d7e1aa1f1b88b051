# A game controller through XInput, played by a stand-in
# (tests/win32/xinput_standin.c) copied into the prefix's system folder under
# XInput's names: it answers the launcher's calls from a script of states the
# test writes, one line per call. Sourced after lib.sh; expects
# XINPUT_STANDIN in the environment.

SYSTEM="$WINEPREFIX/drive_c/windows/system32"
SCRIPTS="$T/pads"
CALLS="$T/calls"
mkdir -p "$SCRIPTS"
export XINPUT_STANDIN_SCRIPTS XINPUT_STANDIN_CALLS
XINPUT_STANDIN_SCRIPTS=$(windows_path "$SCRIPTS")
XINPUT_STANDIN_CALLS=$(windows_path "$CALLS")
overrides=$WINEDLLOVERRIDES

# Which XInput the system folder holds: the stand-in under one of XInput's
# names, the other name missing. Wine loads a file of the system folder
# only when told it may ("n"); a name it is told to leave ("") it does not
# load at all, its own included. The files are links to the run's prefix:
# replaced, never written.
xinput_as() { # xinput1_4 | xinput9_1_0 | none
    rm -f "$SYSTEM/xinput1_4.dll" "$SYSTEM/xinput9_1_0.dll"
    case $1 in
    xinput1_4) WINEDLLOVERRIDES="$overrides;xinput1_4=n;xinput9_1_0=" ;;
    xinput9_1_0) WINEDLLOVERRIDES="$overrides;xinput1_4=;xinput9_1_0=n" ;;
    none) WINEDLLOVERRIDES="$overrides;xinput1_4=;xinput9_1_0=" ;;
    esac
    [ "$1" = none ] || cp "$XINPUT_STANDIN" "$SYSTEM/$1.dll"
}

# The next states of the controller in slot pad, one a line: buttons by
# name, the stick as lx=N ly=N (y upwards), "unplugged".
play() { # pad, then states
    local pad=$1
    shift
    printf '%s\n' "$@" >>"$SCRIPTS/pad$pad"
}
# Pressed and let go. Each state is seen by one poll, so a press lasts a
# sixtieth of a second; what the launcher makes of it is the same.
tap() { # pad button
    play "$1" "$2" ""
}

# How often the slot was asked since the calls were last cleared.
calls_of() { # slot
    awk -v slot="$1" '$2 == slot' "$CALLS" 2>/dev/null | wc -l
}
# The shortest time between two calls for the slot, in milliseconds.
shortest_gap() { # slot
    awk -v slot="$1" '$2 == slot { if (last != "" && (min == "" || $1 - last < min)) min = $1 - last; last = $1 }
        END { print min + 0 }' "$CALLS"
}
# The slot has played every line of its script.
played_all() { # slot
    local played
    played=$(awk -v slot="$1" '$2 == slot { n = $3 } END { print n + 0 }' "$CALLS" 2>/dev/null)
    [ "${played:-0}" -ge "$(wc -l <"$SCRIPTS/pad$1")" ]
}
# A launch with new scripts, new calls, no settings saved and no game's record.
afresh() {
    rm -f "$SCRIPTS"/* "$CALLS" "$SETTINGS/config.ini" "$WORK/record"
}

