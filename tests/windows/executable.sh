#!/usr/bin/env bash
# The Windows launcher is one self-contained program: a windowed one, which
# needs no DLL beside it, only those every Windows has, and imports none
# that a file in its folder could replace.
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
finish
