#!/usr/bin/env bash
# The Windows launcher is one self-contained program: a windowed one, which
# needs no DLL beside it, only those every Windows has.
. "$(dirname "$0")/../e2e/lib.sh"

headers=$("$OBJDUMP" -p "$LAUNCHER")
check "a windowed program, without a console" grep -q 'Subsystem.*(Windows GUI)' <<<"$headers"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
check "it imports DLLs ($(echo $dlls))" test -n "$dlls"
system_dlls='advapi32 comctl32 comdlg32 d3d9 dinput8 gdi32 glu32 imm32 kernel32 msvcrt ole32
    oleaut32 opengl32 psapi shell32 shlwapi user32 version winmm ws2_32 wsock32'
for dll in $dlls; do
    check "$dll comes with Windows" grep -qw "$(basename "${dll,,}" .dll)" <<<"$system_dlls"
done
finish
