#!/usr/bin/env bash
# The Debian package's menu entry started the way desktops start one (gio
# launch, which follows the entry's Exec= and Path=): with the game in the
# folder the package makes for it, Save and Play! starts the game there.
# The package is installed over /usr in a mount namespace of this test's
# own, on an overlay that vanishes with it; where the system allows no such
# namespace or overlay, the test is skipped (status 77) and says why.
. "$(dirname "$0")/lib.sh"

deb=$(ls "$PACKAGE_DIR"/gladmere-launcher_*.deb 2>/dev/null | head -n 1)
check "the package was built" test -n "$deb" || { finish; exit; }
root="$T/root"
dpkg-deb -x "$deb" "$root"
entry=/usr/share/applications/gladmere-launcher.desktop
game_folder=$(sed -n 's/^Path=//p' "$root$entry")
check "the entry starts the launcher in a folder ($game_folder)" test -n "$game_folder"
check "which the package makes" test -d "$root$game_folder"
make_game "$T/Gladmere.exe"

mkdir -p "$T/upper" "$T/work-overlay"
cat >"$T/install-and-launch" <<SCRIPT
set -e
mount -t overlay overlay -o lowerdir=/usr,upperdir=$T/upper,workdir=$T/work-overlay /usr ||
    { echo "no overlay over /usr in a mount namespace here" >&2; exit 77; }
cp -a "$root/usr/." /usr/
cp "$T/Gladmere.exe" "$game_folder/"
# From another folder, as a desktop's own.
cd /
exec gio launch "$entry"
SCRIPT
# Root gets a mount namespace of its own; others a user namespace too.
namespace=(unshare --mount)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount)
"${namespace[@]}" bash "$T/install-and-launch" 2>"$T/launch-errors"
launched=$?
if [ "$launched" -ne 0 ] && ! grep -q "gio" "$T/launch-errors"; then
    echo "skipped: the package cannot be installed in a namespace here: $(cat "$T/launch-errors")"
    exit 77
fi
check "gio launch started the entry ($(cat "$T/launch-errors"))" test "$launched" -eq 0
check "the dialog appears" wait_dialog
# The launcher is no child of this test's, so its status cannot be had:
# its window says which process it is, and that process ends.
launcher_pid=$(xdotool getwindowpid "$WIN")
press_key Return
check "the launcher ends" within "$LAUNCHER_END_SECONDS" not kill -0 "$launcher_pid"
launcher_pid=
check "it saved the settings" grep -qx "version=2" "$SETTINGS/config.ini"
check "it started the game" games_started 1
check "in the game's folder ($(cat "$STARTED"))" grep -q "cwd=$game_folder " "$STARTED"
finish
