#!/usr/bin/env bash
# The Debian package as a packager checks it: lintian without an error or a
# warning, valid AppStream data, a manual page that renders cleanly, a
# stripped launcher (the build's own keeps its debugging information), the
# release's date on every file, and one version throughout.
#
#   check.sh PACKAGE_DIR BUILT_LAUNCHER

# The end-to-end helpers give a private temporary directory and check().
. "$(dirname "$0")/../e2e/lib.sh"
package_dir=$1
built=$2

deb=$(ls "$package_dir"/gladmere-launcher_*.deb | head -n 1)
root="$T/root"
dpkg-deb -x "$deb" "$root"

# lintian prints one line per finding; errors and warnings fail the check,
# and so does any of its notes on hardening, which are only informational.
# Lintian warns when run as root, which CI is; that note is not a finding.
lintian_output=$(lintian --display-info --fail-on error,warning "$deb" 2>&1)
lintian_status=$?
echo "$lintian_output" | grep -v '^running with root privileges' >&2
check "lintian finds no error and no warning" test "$lintian_status" -eq 0
check "lintian printed no error or warning line" \
    bash -c '! grep -qE "^[EW]: " <<<"$1"' _ "$lintian_output"
check "lintian misses none of Debian's hardening" \
    bash -c '! grep -qE "^[EWI]: .*hardening-" <<<"$1"' _ "$lintian_output"

metainfo="$root/usr/share/metainfo/invalid.gladmere.launcher.metainfo.xml"
check "the AppStream data is valid" appstreamcli validate --no-net "$metainfo"
check "and matches the installed desktop entry and icons" appstreamcli validate-tree --no-net "$root"

manual="$root/usr/share/man/man6/gladmere-launcher.6.gz"
check "the manual page is installed compressed" gzip -t "$manual"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
check "the manual page renders without warnings ($warnings)" test -z "$warnings"
check "it describes the exit statuses" bash -c 'zcat "$1" | grep -q "^\.SH EXIT STATUS"' _ "$manual"

installed="$root/usr/games/gladmere-launcher"
# Built with Debian's hardening flags (dpkg-buildflags): what each leaves in
# the program, looked at directly since lintian no longer checks them all.
check "the launcher's relocations are read-only once bound (relro)" \
    bash -c 'readelf -lW "$1" | grep -q GNU_RELRO' _ "$installed"
check "and all bound at start-up (bind-now)" \
    bash -c 'readelf -dW "$1" | grep -qE "FLAGS.*(BIND_NOW|NOW)"' _ "$installed"
check "it calls the fortified functions (_FORTIFY_SOURCE)" \
    bash -c 'readelf --dyn-syms -W "$1" | grep -q "__[a-z]*_chk@"' _ "$installed"
check "and checks its stack (stack protector)" \
    bash -c 'readelf --dyn-syms -W "$1" | grep -q "__stack_chk_fail@"' _ "$installed"
check "the packaged launcher has no debugging information" \
    bash -c '! readelf -S "$1" | grep -qE "\.debug_|\.symtab"' _ "$installed"
check "the built launcher keeps it" bash -c 'readelf -S "$1" | grep -q "\.debug_info"' _ "$built"

# Reproducible: what could differ between two builds of one commit does not.
# Every date is the release's, from the changelog; the debugging information
# over which the launcher's build ID is computed names no folder of the clone.
released=$(zcat "$root/usr/share/doc/gladmere-launcher/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)
released=$(TZ=UTC date -d "$released" '+%Y-%m-%d %H:%M')
dates=$(TZ=UTC dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{ print $4, substr($5, 1, 5) }' | sort -u)
check "every file in the package is dated $released, the release's date ($(echo $dates))" \
    test "$dates" = "$released"
control_dates=$(TZ=UTC dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{ print $4, substr($5, 1, 5) }' | sort -u)
check "and every control file ($(echo $control_dates))" test "$control_dates" = "$released"
member_dates=$(TZ=UTC ar tv "$deb" | awk '{ print $4, $5, $6, $7 }' | sort -u)
check "and every member of the package ($(echo $member_dates))" \
    test "$member_dates" = "$(TZ=UTC date -d "$released" '+%b %-d %H:%M %Y')"
clone=$(cd "$(dirname "$0")/../.." && pwd)
check "the built launcher names no folder of the clone ($clone)" \
    bash -c '! strings -a "$1" | grep -qF "$2/"' _ "$built" "$clone"

version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(zcat "$root/usr/share/doc/gladmere-launcher/changelog.gz" | sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p')
check "the changelog's release $changelog_version is the package's $version" test "$changelog_version" = "$version"
check "the AppStream data names release $version" grep -q "<release version=\"$version\"" "$metainfo"
check "the manual page names version $version" bash -c 'zcat "$1" | grep -q "^\.TH .*Launcher $2\""' _ "$manual" "$version"

finish
