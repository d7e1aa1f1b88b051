#!/usr/bin/env bash
# The Windows launcher is one self-contained program: a windowed one, which
# needs no DLL beside it, only those every Windows has, and imports none
# that a file in its folder could replace. Players get it without its
# debugging information, and nothing in it tells where it was built:
# neither the clone, nor the build's folder, nor the builder's home with the
# cache of the libraries.
machine_paths=("$SOURCE_DIR" "$(dirname "$LAUNCHER")" "$HOME" "${XDG_CACHE_HOME:-$HOME/.cache}")
. "$(dirname "$0")/../e2e/lib.sh"

headers=$("$OBJDUMP" -p "$LAUNCHER")
check "a windowed program, without a console" grep -q 'Subsystem.*(Windows GUI)' <<<"$headers"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
check "it imports DLLs ($(echo $dlls))" test -n "$dlls"
# Windows loads what a program imports before its first line runs, from the
# program's folder first for any DLL that is not one of its known DLLs (a
# game folder's opengl32.dll, say): only known DLLs may be imported, the
# others are delay-loaded (bound at their first call, after main() has
# restricted loading to the system folder).
known_dlls='advapi32 clbcatq combase comdlg32 coml2 gdi32 gdiplus imagehlp imm32 kernel32 msctf
    msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi
    user32 wldap32 ws2_32'
for dll in $dlls; do
    check "$dll is one of Windows' known DLLs" grep -qw "$(basename "${dll,,}" .dll)" <<<"$known_dlls"
done
check "OpenGL's DLL is delay-loaded, not imported" \
    grep -qi 'opengl32\.dll' <(strings -a "$LAUNCHER")

sections=$("$OBJDUMP" -h "$LAUNCHER")
check "no debugging information in it" bash -c '! grep -q "\.debug_" <<<"$1"' _ "$sections"
check "no symbol table" grep -q "symbols stripped" <<<"$headers"
debug_file="${LAUNCHER%.exe}.debug"
check "the debugging information is kept beside it" \
    bash -c '"$1" -h "$2" | grep -q "\.debug_info"' _ "$OBJDUMP" "$debug_file"
# The header's time stamp is the release's date, from the changelog.
released=$(sed -n 's/^ -- .*>  //p' "$SOURCE_DIR/packaging/changelog" | head -n 1)
stamp=$(TZ=UTC "$OBJDUMP" -p "$LAUNCHER" | sed -n 's/^Time\/Date[[:space:]]*//p')
check "the header's time stamp is the release's date ($stamp)" \
    test "$(date -u -d "$stamp" +%s)" = "$(date -u -d "$released" +%s)"

# The library prefix the build used, as its cache names it.
prefix=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$(dirname "$LAUNCHER")/CMakeCache.txt")
[ -z "$prefix" ] || machine_paths+=("$prefix")
# Texts in 8-bit characters and in UTF-16, as Windows keeps its own.
{ strings -a "$LAUNCHER"; strings -a -e l "$LAUNCHER"; } >"$T/strings"
for path in "${machine_paths[@]}"; do
    found=$(grep -cF "$path/" "$T/strings")
    check "no path under $path in it (found $found: $(grep -F -m 3 "$path/" "$T/strings" | tr '\n' ' '))" \
        test "$found" -eq 0
done
finish
