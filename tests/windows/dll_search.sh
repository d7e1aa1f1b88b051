#!/usr/bin/env bash
# No DLL from the game's folder or the working folder: copies of a marker
# DLL named as the DLLs the launcher or its libraries might load while
# running (Direct3D, DirectInput, XInput, sound, OpenGL, common controls,
# ...) and as any it imports that is not one of Windows' known DLLs lie
# beside the launcher and in the folder it is started from. Wine is told to
# prefer such native files to its own, as Windows does, and none of them
# may be loaded: not at the start, not while the dialog shows, not by a
# save and the game's start, not when XInput is loaded for the controllers.
#
# Left out: Windows' known DLLs, which Windows takes from the system folder
# whatever lies elsewhere (Wine does not), and version.dll and shcore.dll,
# which Wine's own DLLs import before the launcher's first line runs.
. "$(dirname "$0")/lib.sh"

known='advapi32 clbcatq combase comdlg32 coml2 gdi32 gdiplus imagehlp imm32 kernel32 msctf
    msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi
    user32 wldap32 ws2_32'
imported=$("$OBJDUMP" -p "$LAUNCHER" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
names="d3d9.dll d3dx9_43.dll d3d11.dll dxgi.dll ddraw.dll dinput.dll dinput8.dll
    xinput1_4.dll xinput1_3.dll xinput9_1_0.dll dsound.dll opengl32.dll glu32.dll winmm.dll
    comctl32.dll uxtheme.dll dwmapi.dll usp10.dll msimg32.dll dbghelp.dll winspool.drv hid.dll
    cfgmgr32.dll mmdevapi.dll dwrite.dll msacm32.dll"
for dll in $imported; do
    grep -qw "${dll%.dll}" <<<"$known" || names="$names $dll"
done
names=$(tr ' ' '\n' <<<"$names" | sed '/^$/d' | sort -u)

game="$T/game"
markers="$T/markers"
mkdir -p "$game" "$markers"
cp "$LAUNCHER" "$game/gladmere-launcher.exe"
LAUNCHER="$game/gladmere-launcher.exe"
for name in $names; do
    cp "$MARKER" "$game/$name"
    cp "$MARKER" "$WORK/$name"
done
export LAUNCHER_MARKER_DIR
LAUNCHER_MARKER_DIR=$(windows_path "$markers")
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$(basename -s .dll $names | tr '\n' ',' | sed 's/,$//')=n,b"

# The markers work: loaded by its path, one leaves its mark.
"$WINE" rundll32 "$(windows_path "$game/d3d9.dll")",none >/dev/null 2>&1
check "a marker that is loaded says so" test -e "$markers/d3d9.dll.loaded"
rm -f "$markers"/*

make_game "$WORK/Gladmere.exe"
escape_then_save
check "Save and Play!: the game started" grep -q '^exe=' <<<"$(game_record)"

# XInput is loaded only once the dialog shows, to read the controllers:
# XInput's stand-in (tests/win32/xinput_standin.c) in the system folder
# tells when the launcher has asked it, first under xinput1_4's name, then
# under xinput9_1_0's with xinput1_4 gone, the name the launcher falls back
# to. The markers of both names beside the launcher stay unloaded.
system="$WINEPREFIX/drive_c/windows/system32"
calls="$T/xinput-calls"
export XINPUT_STANDIN_CALLS
XINPUT_STANDIN_CALLS=$(windows_path "$calls")
overrides=$WINEDLLOVERRIDES
for name in xinput1_4 xinput9_1_0; do
    rm -f "$system/xinput1_4.dll" "$system/xinput9_1_0.dll" "$calls"
    cp "$XINPUT_STANDIN" "$system/$name.dll"
    [ "$name" = xinput1_4 ] || WINEDLLOVERRIDES="$overrides;xinput1_4="
    start_launcher
    check "$name: the dialog appears" wait_dialog
    check "$name: the launcher asks XInput of the system folder" within 10 test -s "$calls"
    press_key Escape
    wait_launcher
done

loaded=$(cd "$markers" && ls)
check "no DLL of the game's or the working folder was loaded (loaded: ${loaded:-none})" \
    test -z "$loaded"
finish
