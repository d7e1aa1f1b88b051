#!/usr/bin/env bash
# What Explorer shows of the launcher under Properties, Details: its version
# resource, read by Windows itself (GetFileVersionInfo, under Wine) from the
# executable the players get. The release and its version come from the top
# of the changelog, the copyright from LICENSE.
. "$(dirname "$0")/lib.sh"

version=$(sed -n '1s/^gladmere-launcher (\([0-9.]*\)).*/\1/p' "$SOURCE_DIR/packaging/changelog")
copyright=$(grep -m 1 '^Copyright ' "$SOURCE_DIR/LICENSE")
"$WINE" "$VERSION_INFO" "$(windows_path "$LAUNCHER")" 2>"$T/stderr" | tr -d '\r' >"$T/properties"
cat "$T/properties" "$T/stderr" >&2

property() { sed -n "s/^$1=//p" "$T/properties"; }
while IFS='|' read -r name expected; do
    check "$name is \"$expected\" (got \"$(property "$name")\")" test "$(property "$name")" = "$expected"
done <<TABLE
FileDescription|Gladmere Launcher
ProductName|Gladmere Launcher
CompanyName|Tallowick
FileVersion|$version
ProductVersion|$version
binary FileVersion|$version.0
binary ProductVersion|$version.0
LegalCopyright|$copyright
OriginalFilename|gladmere-launcher.exe
InternalName|gladmere-launcher
binary FileType|1
Translation|0409 1200
TABLE
finish
