#!/usr/bin/env bash
# The package for players: the executable as built, a read-me that says
# where it goes and where the settings live, and the libraries' licences,
# all at the top of the archive so that it unpacks beside the game.
. "$(dirname "$0")/../e2e/lib.sh"

zip_file=$("$SOURCE_DIR/scripts/windows-package" "$(dirname "$LAUNCHER")")
check "the package is made ($zip_file)" test -s "$zip_file"
mkdir -p "$T/unpacked"
(cd "$T/unpacked" && unzip -q "$zip_file")
files=$(cd "$T/unpacked" && find . -type f | sort | tr '\n' ' ')
check "it holds the launcher, the read-me and two licences ($files)" test "$files" = \
    "./gladmere-launcher-licences/Allegro.txt ./gladmere-launcher-licences/FLTK.txt ./gladmere-launcher-readme.txt ./gladmere-launcher.exe "
check "the launcher as built" cmp "$LAUNCHER" "$T/unpacked/gladmere-launcher.exe"
readme="$T/unpacked/gladmere-launcher-readme.txt"
check "the read-me says where the launcher goes" grep -q 'beside Gladmere.exe' "$readme"
check "and where the settings live" grep -qF '%APPDATA%\Tallowick\Gladmere\config.ini' "$readme"
check "FLTK's licence" grep -q 'FLTK License' "$T/unpacked/gladmere-launcher-licences/FLTK.txt"
check "Allegro's licence" grep -q 'Allegro 5 Development Team' "$T/unpacked/gladmere-launcher-licences/Allegro.txt"
for text in "$readme" "$T/unpacked/gladmere-launcher-licences/"*.txt; do
    check "$(basename "$text"): CR LF line ends" crlf_only "$text"
done
finish
