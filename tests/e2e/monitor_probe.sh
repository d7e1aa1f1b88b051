#!/usr/bin/env bash
# A start makes the X server probe no monitor: the screen sizes come from
# RandR's cached request, XRRGetScreenResourcesCurrent, never from the
# polling one, XRRGetScreenResources, which on real hardware re-reads every
# monitor's EDID with the desktop frozen. Seen in an X protocol trace of
# every connection the launcher opens (xtrace between it and the server).
# And a server whose cached request knows no outputs yet (one that never
# probed, played by the preloaded stand-in PROBE_STANDIN) still gets its
# sizes into the Mode list, through the polling request then. Run with
# XVFB_SCREEN=1366x768x24: that size reaches the list from Allegro alone.
. "$(dirname "$0")/lib.sh"
make_game "$WORK/Gladmere.exe"

# xtrace poses as display :N; the number is held with an X server's lock
# file, so that no Xvfb of a test beside this one takes it meanwhile.
fake=
for n in $(seq 700 799); do
    if (set -o noclobber && printf '%10d\n' $$ >"/tmp/.X$n-lock") 2>/dev/null; then
        if [ -e "/tmp/.X11-unix/X$n" ]; then
            rm -f "/tmp/.X$n-lock"
            continue
        fi
        fake=$n
        break
    fi
done
trace="$T/trace"
if ! command -v xtrace >/dev/null; then
    skip "xtrace is not installed (scripts/install-deps all)"
elif [ -z "$fake" ]; then
    skip "no free display number among :700 to :799 for xtrace"
else
    (cd "$WORK" && exec xtrace -n -d "$DISPLAY" -D ":$fake" -o "$trace" -- "$LAUNCHER" \
        2>"$T/stderr") &
    launcher_pid=$!
    check "the dialog appears through the trace" wait_dialog
    screenshot traced
    press_key Escape
    wait_launcher
    rm -f "/tmp/.X$fake-lock"
    check "status 0" test "$STATUS" -eq 0
    # The trace saw Allegro's query at all (else the next check proves nothing).
    check "the sizes were asked for with the cached request" \
        grep -q 'RANDR-Request(140,25): GetScreenResourcesCurrent' "$trace"
    check "no polling request for the screen resources" \
        not grep -q 'RANDR-Request(140,8): GetScreenResources' "$trace"
    # Debian's FLTK asks once more, with RandR 1.0's GetScreenInfo (for the
    # screen's dots per inch, when it connects), which polls too. It looks
    # its function up in libXrandr's own handle, out of the launcher's
    # reach; doc/maintainers.md ("The monitor probe") says so.
fi

# A server that has never probed its outputs: the cached request reports
# none. The sizes must come all the same, from one polling request.
# A sanitized launcher wants its runtime first among the libraries, which
# the stand-in, preloaded, comes before; it replaces nothing of the runtime's.
standin=(LD_PRELOAD="$PROBE_STANDIN" PROBE_NEVER_PROBED=1 PROBE_SECONDS=0 PROBE_LOG="$T/probe.log")
[ -z "${ASAN_OPTIONS:-}" ] || standin+=(ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0")
mkdir -p "$SETTINGS"
(cd "$WORK" && exec env "${standin[@]}" "$LAUNCHER" 2>"$T/stderr") &
launcher_pid=$!
check "the dialog appears on a server that never probed" wait_dialog
# Entries: Default, 1024x576, 1280x720 (preselected), 1366x768, 1920x1080.
check "a click opens the list" opens_window click_at 120 123
screenshot_screen never-probed-list
check "Return closes it" closes_window xdotool key Down Return
click_save_and_play
wait_launcher
check "status 0 on a server that never probed" test "$STATUS" -eq 0
check "the screen's own size was in the list (1366 stored)" \
    grep -qx screen_w=1366 "$SETTINGS/config.ini"
check "with its height" grep -qx screen_h=768 "$SETTINGS/config.ini"
check "the polling request was made once, for want of outputs" \
    test "$(grep -c XRRGetScreenResources "$T/probe.log" 2>/dev/null)" = 1
finish
