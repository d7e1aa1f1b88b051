#!/usr/bin/env bash
# The package for players: the executable the other tests drive, a read-me
# in the order a player meets it, and the licences of everything linked
# into it, all at the top of the archive so that it unpacks beside the
# game. Named after the release, its entries in order and dated from the
# changelog, so that every build of it is the same bytes.
. "$(dirname "$0")/../e2e/lib.sh"

changelog="$SOURCE_DIR/packaging/changelog"
version=$(sed -n '1s/^gladmere-launcher (\([0-9.]*\)).*/\1/p' "$changelog")
released=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)" +%Y%m%d.%H%M%S)

zip_file=$("$SOURCE_DIR/scripts/windows-package" "$(dirname "$LAUNCHER")")
check "the package is made ($zip_file)" test -s "$zip_file"
check "its name holds the release $version" \
    test "$(basename "$zip_file")" = "gladmere-launcher-$version-windows-x64.zip"
mkdir -p "$T/unpacked"
(cd "$T/unpacked" && unzip -q "$zip_file")
licences=gladmere-launcher-licences
expected="$licences/Allegro.txt $licences/FLTK.txt $licences/GCC-runtime-libraries.txt \
$licences/GPL-3.txt $licences/Gladmere-Launcher.txt $licences/mingw-w64-runtime-and-winpthreads.txt \
gladmere-launcher-readme.txt gladmere-launcher.exe"
entries=$(zipinfo -1 "$zip_file" | tr '\n' ' ')
check "it holds the launcher, the read-me and the licences, in order ($entries)" \
    test "$entries" = "$expected "
dates=$(zipinfo -T -l "$zip_file" | awk 'NF >= 9 && $1 ~ /^-/ { print $8 }' | sort -u | tr '\n' ' ')
check "every entry dated $released, the release's date ($dates)" test "$dates" = "$released "
check "the launcher as built and tested" cmp "$LAUNCHER" "$T/unpacked/gladmere-launcher.exe"

readme="$T/unpacked/gladmere-launcher-readme.txt"
# The read-me in the order a player meets it: unpacking (and what to do
# when it went elsewhere), starting (SmartScreen's box on the way), the
# dialog, the boxes, the settings.
rest=$(tr -d '\r' <"$readme" | tr '\n' ' ' | tr -s ' ')
then_says() { # text, after what was found before it
    case "$rest" in
    *"$1"*) rest=${rest#*"$1"} ;;
    *) return 1 ;;
    esac
}
for text in "1. Unpack it into the game's folder" '"Extract All..."' \
    'Move gladmere-launcher.exe from there into the game'"'"'s folder' \
    "2. Start it from the game's folder" 'Double-click gladmere-launcher.exe in the game'"'"'s folder' \
    '"Windows protected your PC"' '"More info", then "Run anyway"' '"Start in"' \
    "3. Choose and play" "1024x576, 1280x720 and 1920x1080 are always in the list" \
    "left out" "2560x1080" "4. If a box appears" '- "Settings not saved": ' \
    '- "Game not started": ' "5. Your settings" '%APPDATA%\Tallowick\Gladmere\config.ini'; do
    check "the read-me then says: $text" then_says "$text"
done

notice() { # licence file, text it holds
    grep -qF "$2" "$T/unpacked/$licences/$1"
}
check "the launcher's own licence" notice Gladmere-Launcher.txt 'MIT License'
check "FLTK's licence" notice FLTK.txt 'FLTK License'
check "Allegro's licence" notice Allegro.txt 'Allegro 5 Development Team'
check "winpthreads' notice" notice mingw-w64-runtime-and-winpthreads.txt 'Files: mingw-w64-libraries/winpthreads/*'
check "mingw-w64's runtime notice" notice mingw-w64-runtime-and-winpthreads.txt 'Files: mingw-w64-crt/crt/*'
check "libgcc's and libstdc++'s licence" notice GCC-runtime-libraries.txt 'GCC RUNTIME LIBRARY EXCEPTION'
check "with the GPL it refers to" notice GPL-3.txt 'Version 3, 29 June 2007'
# FLTK's copies of zlib, libpng and libjpeg are built with it, but nothing
# the launcher calls needs them: their notices are not in the package as
# long as none of their functions is linked in (FLTK's own, for contrast,
# are). Symbols as the debugging file beside the executable keeps them.
defined() { # object files: their external symbols
    "$OBJDUMP" -t "$@" | awk '/\(sec +[1-9]/ && /\(scl +2\)/ { print $NF }' | sort -u
}
prefix=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$(dirname "$LAUNCHER")/CMakeCache.txt")
defined "${LAUNCHER%.exe}.debug" >"$T/linked"
shared() { defined "$prefix/lib/lib$1.a" | comm -12 - "$T/linked" | wc -l; }
check "FLTK's own functions are linked in ($(shared fltk))" test "$(shared fltk)" -gt 100
for bundled in fltk_z fltk_png fltk_jpeg; do
    check "none of $bundled's, whose notice would be needed ($(shared $bundled))" test "$(shared $bundled)" -eq 0
done

for text in "$readme" "$T/unpacked/$licences/"*.txt; do
    check "$(basename "$text"): CR LF line ends" crlf_only "$text"
done
finish
