#!/usr/bin/env bash
# A launcher that cannot show its dialog says why in one line that names
# it, ends with status 1, and has written nothing and started nothing: no
# X display (unset, a Wayland session without Xwayland), a display that
# cannot be reached or refuses the connection, and an X display without a
# single font, where a box saying so would need a font itself.
. "$(dirname "$0")/lib.sh"

make_game "$WORK/Gladmere.exe"

# An X server that lets in only those who hold its key, which the
# launcher is not given.
auth="$T/xauthority"
touch "$auth"
xauth -q -f "$auth" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
mkfifo "$T/displayfd"
Xvfb -displayfd 3 -auth "$auth" -nolisten tcp 3>"$T/displayfd" >/dev/null 2>&1 &
locked_pid=$!
read -r -t 30 locked <"$T/displayfd"
trap 'kill "$locked_pid" 2>/dev/null; e2e_cleanup' EXIT

# fontconfig told to look in an empty folder only.
mkdir -p "$T/no-fonts"
cat >"$T/fonts.conf" <<CONF
<?xml version="1.0"?>
<fontconfig><dir>$T/no-fonts</dir><cachedir>$T/no-fonts</cachedir></fontconfig>
CONF

needs_x="it needs an X display (X11, or Xwayland under Wayland)"
# case | environment (env's own arguments) | launcher's arguments | the line's end
while IFS='|' read -r case environment arguments expected; do
    # shellcheck disable=SC2086 # the fields are lists of words
    (cd "$WORK" && exec env $environment "$LAUNCHER" $arguments >"$T/stdout" 2>"$T/stderr") &
    launcher_pid=$!
    wait_launcher
    check "$case: status 1 (got $STATUS)" test "$STATUS" -eq 1
    check "$case: one line on standard error ($(cat "$T/stderr"))" \
        test "$(wc -l <"$T/stderr")" -eq 1
    check "$case: it names the launcher and says why" \
        grep -qxF "gladmere-launcher: cannot show the dialog: $expected" "$T/stderr"
    check "$case: nothing on standard output" test ! -s "$T/stdout"
    check "$case: nothing written in the home folder ($(ls -A "$HOME"))" test -z "$(ls -A "$HOME")"
    check "$case: no game started" no_game_started
done <<CASES
DISPLAY unset|-u DISPLAY -u WAYLAND_DISPLAY||$needs_x, and DISPLAY is not set
Wayland without Xwayland|-u DISPLAY WAYLAND_DISPLAY=wayland-0||$needs_x, and DISPLAY is not set: this Wayland session offers no Xwayland
no X server there|DISPLAY=:65000||$needs_x, and the X display ":65000" could not be opened
-display naming no X server|DISPLAY=$DISPLAY|-display :65000 --no-such-option|$needs_x, and the X display ":65000" could not be opened
refused connection|DISPLAY=:$locked XAUTHORITY=$T/none||$needs_x, and the X display ":$locked" refused the connection: Authorization required, but no authorization protocol specified
no fonts|FONTCONFIG_FILE=$T/fonts.conf||no font was found to draw it with (fontconfig finds none; see FONTCONFIG_FILE and fc-list)
no fonts, and a switch the toolkit does not know|FONTCONFIG_FILE=$T/fonts.conf|--no-such-option|no font was found to draw it with (fontconfig finds none; see FONTCONFIG_FILE and fc-list)
CASES
finish
