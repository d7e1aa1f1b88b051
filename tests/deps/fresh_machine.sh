#!/usr/bin/env bash
# Each make target on a fresh Debian machine that has only the set of
# packages scripts/install-deps installs for it. For each set, a view of this
# machine holds the files of the packages every Debian system has (Essential
# and required), of git and make, and of the set with what its
# packages depend on; nothing else: not the other sets' packages, nor what
# was installed outside Debian's packages (/usr/local, /opt, homes). The
# target's configure step runs there, or with --full the whole target, in a
# fresh copy of the tree, as root, without the network.
#
#   tests/deps/fresh_machine.sh [--full] [--keep] [--work DIR] [SET...]
#
# SET defaults to every set but all with --full (whose whole target is
# `make test`). With WINDOWS_SOURCES set (the archives of doc/windows.md) the
# Windows targets are checked too, with the libraries built for Windows taken
# from this machine's cache (scripts/windows-libraries) when they are there.
# The work folder (default: fresh-machine under the current one) keeps each
# set's log; --keep keeps its view and copy as well.
#
# A view is made of hard links to the machine's files and mounted read-only
# by bubblewrap as the root of a namespace of its own: it takes seconds and
# hardly any room. It needs root, namespaces, and the work folder on the
# mount of /usr; without them the check is skipped (exit status 77).
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
say() { echo "fresh machine: $*" >&2; }
skip() {
    say "skipped: $*"
    exit 77
}

full=false keep=false work=$PWD/fresh-machine
sets=()
while [ $# -gt 0 ]; do
    case $1 in
    --full) full=true ;;
    --keep) keep=true ;;
    --work) work=$2 && shift ;;
    -*) echo "usage: $0 [--full] [--keep] [--work DIR] [SET...]" >&2 && exit 2 ;;
    *) sets+=("$1") ;;
    esac
    shift
done
if [ ${#sets[@]} -eq 0 ]; then
    sets=(run package lint format bench build sanitized fuzz windows bench-windows reproducible)
    $full || sets+=(all)
fi

[ "$(id -u)" -eq 0 ] || skip "needs root, to link the machine's files and to mount the views"
command -v bwrap >/dev/null || skip "needs bubblewrap (scripts/install-deps all)"
mkdir -p "$work"
work=$(cd "$work" && pwd)
probe=$work/.link-probe
rm -f "$probe"
ln /usr/bin/env "$probe" 2>/dev/null ||
    skip "the machine's files cannot be linked into $work (another filesystem or mount than /usr)"
rm -f "$probe"
bwrap --ro-bind / / true 2>/dev/null || skip "bubblewrap cannot make a namespace here"

windows_sources=
if [ -n "${WINDOWS_SOURCES:-}" ]; then
    windows_sources=$(cd "$WINDOWS_SOURCES" && pwd)
fi
cache=$(realpath -m "${XDG_CACHE_HOME:-$HOME/.cache}/gladmere-launcher")

# What the configure step of each set's targets is (see the Makefile), and
# what the whole of them is.
configure_step() {
    case $1 in
    build) echo configure ;;
    format) echo format ;;
    reproducible) echo configure-package ${windows_sources:+configure-windows} ;;
    all) echo configure configure-sanitized configure-fuzz ${windows_sources:+configure-windows} ;;
    *) echo "configure-$1" ;;
    esac
}
whole_target() {
    case $1 in
    bench) echo 'bench BENCH_ARGS=--pairs\ 1' ;;
    bench-windows) echo 'bench-windows BENCH_ARGS=--pairs\ 1' ;;
    sanitized) echo test-sanitized ;;
    fuzz) echo fuzz FUZZ_SECONDS=10 ;;
    windows) echo windows-package ;;
    all) echo test ;;
    *) echo "$1" ;;
    esac
}
# The sets a target installs: make build and make configure install the
# Windows set as well when WINDOWS_SOURCES is set.
installed_sets() {
    case $1 in
    build) echo build ${windows_sources:+windows} ;;
    *) echo "$1" ;;
    esac
}
needs_windows() {
    case $1 in windows | bench-windows) return 0 ;; *) return 1 ;; esac
}

# Every installed package (name:architecture) with its priority, what it
# provides and what it depends on.
installed=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}:${Architecture}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
    awk -F '\t' '$1 ~ /^ii/ { print $2 "\t" $3 "\t" $4 "\t" $5 "\t" $6 }')

# The packages a fresh machine with the sets installed has: every Debian
# system's, git and make, which a fresh machine needs before it can clone
# the tree and run a target, the sets, and whatever they depend on, with the
# first of alternatives installed here, as apt installs them without
# recommendations.
closure() { # set...
    local set wanted=(git make)
    for set in "$@"; do
        mapfile -t -O ${#wanted[@]} wanted < <("$source_root/scripts/install-deps" --list "$set")
    done
    awk -F '\t' -v wanted_list="$(printf '%s\n' "${wanted[@]}")" '
        BEGIN { n = split(wanted_list, wanted, "\n") }
        {
            split($1, id, ":")
            instances[id[1]] = instances[id[1]] " " $1
            depends[$1] = $5
            if ($2 == "yes" || $3 == "required") queue[++tail] = $1
            count = split($4, provided, ",")
            for (i = 1; i <= count; i++) {
                name = provided[i]
                sub(/\(.*/, "", name); gsub(/ /, "", name)
                if (name != "") providers[name] = providers[name] " " $1
            }
        }
        # The installed packages that satisfy a name: itself, else the first
        # that provides it.
        function satisfying(name,   list, count, i) {
            sub(/\(.*/, "", name); sub(/:.*/, "", name); gsub(/ /, "", name)
            if (name in instances) return instances[name]
            if (!(name in providers)) return ""
            count = split(providers[name], list, " ")
            for (i = 1; i <= count; i++) if (list[i] in chosen) return list[i]
            return list[1]
        }
        END {
            for (i = 1; i <= n; i++) {
                found = satisfying(wanted[i])
                if (found == "") { print "MISSING " wanted[i]; continue }
                count = split(found, list, " ")
                for (j = 1; j <= count; j++) queue[++tail] = list[j]
            }
            for (head = 1; head <= tail; head++) {
                package = queue[head]
                if (package in chosen) continue
                chosen[package] = 1
                groups = split(depends[package], group, ",")
                for (g = 1; g <= groups; g++) {
                    if (group[g] ~ /^ *$/) continue
                    options = split(group[g], option, "|")
                    for (o = 1; o <= options; o++) {
                        found = satisfying(option[o])
                        if (found != "") break
                    }
                    count = split(found, list, " ")
                    for (j = 1; j <= count; j++) if (!(list[j] in chosen)) queue[++tail] = list[j]
                }
            }
            for (package in chosen) print package
        }' <<<"$installed"
}

# The files of those packages; /bin, /lib and /sbin name the same folders
# as /usr/bin, /usr/lib and /usr/sbin, as on this machine.
package_files() { # packages...
    local package name
    for package in "$@"; do
        name=${package%%:*}
        cat "/var/lib/dpkg/info/$package.list" 2>/dev/null ||
            cat "/var/lib/dpkg/info/$name.list"
    done
}
usr_merged() {
    local top
    for top in /bin /lib /lib32 /lib64 /libx32 /sbin; do
        [ -L "$top" ] && echo "s|^$top/|$(readlink -f "$top")/|"
    done
    echo 's|^$||'
}
# The links to the current choice of each alternative (/usr/bin/c++ and
# the like); /etc/alternatives is copied with /etc.
alternative_links() {
    local file
    for file in /var/lib/dpkg/alternatives/*; do
        awk 'NR == 2 { print } NR > 2 && /^$/ { exit } NR > 3 && NR % 2 == 0 { print }' "$file"
    done
}

# Files the packages' own scripts made when they were installed (Wine's
# copy of zlib1.dll, the caches of fonts, icons and loaders): in no
# package's list, but in a folder of packages of the view alone. Found once
# (one line each: the file, then the packages owning its folder); anything
# else in no list came from outside Debian's packages and stays out.
made_by_scripts=
find_made_by_scripts() {
    made_by_scripts=$work/made-by-scripts
    local owned=$work/owned
    # Every listed path, with the package (without its architecture) listing it.
    for list in /var/lib/dpkg/info/*.list; do
        name=${list##*/}
        name=${name%.list}
        sed -e "s|\$|\t${name%%:*}|" "$list"
    done | sed -f <(usr_merged) >"$owned"
    find /usr /var/lib /var/cache -xdev ! -type d ! -path '/usr/local/*' ! -path '/var/lib/dpkg/*' \
        ! -path '/var/lib/apt/*' ! -path '/var/cache/apt/*' 2>/dev/null |
        awk -F '\t' 'FILENAME == ARGV[1] { listed[$1] = 1; owners[$1] = owners[$1] " " $2; next }
            !($0 in listed) { folder = $0; sub(/\/[^\/]*$/, "", folder); if (folder in owners) print $0 "\t" owners[folder] }' \
            "$owned" - >"$made_by_scripts"
    rm "$owned"
}
view_made_by_scripts() { # packages...
    awk -F '\t' -v names="$(printf '%s\n' "${@%%:*}")" '
        BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; i++) in_view[list[i]] = 1 }
        { count = split($2, owner, " "); for (i = 1; i <= count; i++) if (!(owner[i] in in_view)) next; print $1 }' \
        "$made_by_scripts"
}

make_view() { # root packages...
    local root=$1
    shift
    mkdir -p "$root"
    local top
    for top in /bin /lib /lib32 /lib64 /libx32 /sbin; do
        [ -L "$top" ] && cp -P "$top" "$root$top"
    done
    { package_files "$@" && alternative_links && view_made_by_scripts "$@"; } |
        sed -f <(usr_merged) | sort -u |
        perl -lne 'print if -l || (-e _ && !-d _)' |
        # The merged top folders are links made above; a package that
        # lists one itself (libc6-i386's /lib32) would have it linked twice.
        grep -vxE '/(bin|lib|lib32|lib64|libx32|sbin)' |
        (cd / && xargs -d '\n' cp -P -l --parents -t "$root")
    cp -a -l /etc "$root/"
    # dpkg's database, which install-deps and dpkg-shlibdeps read: every
    # package's file list, and the status of the view's packages alone.
    mkdir -p "$root/var/lib"
    cp -a -l /var/lib/dpkg "$root/var/lib/"
    rm "$root/var/lib/dpkg/status"
    awk -v keep="$(printf '%s\n' "$@")" '
        BEGIN { n = split(keep, list, "\n"); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
        /^Package: / { name = $2 }
        /^Architecture: / { arch = $2 }
        { paragraph = paragraph $0 "\n" }
        /^$/ { if ((name ":" arch) in wanted) printf "%s", paragraph; paragraph = ""; name = arch = "" }
        END { if ((name ":" arch) in wanted) printf "%s\n", paragraph }' \
        /var/lib/dpkg/status >"$root/var/lib/dpkg/status"
    mkdir -p "$root"/{dev,proc,tmp,run,root,var/tmp,work/clone,sources}
}

# The tree as a fresh clone of it has it, with what is not committed yet,
# as one commit of its own.
copy_tree() { # destination
    mkdir -p "$1"
    (cd "$source_root" && git ls-files -z -c -o --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$1"
    git -C "$1" init -q
    git -C "$1" add -A
    git -C "$1" -c user.name=fresh-machine -c user.email=fresh-machine@invalid \
        commit -q -m "the tree as checked"
}

run_in_view() { # root clone log command...
    local root=$1 clone=$2 log=$3
    shift 3
    local binds=(--bind "$clone" /work/clone)
    if [ -n "$windows_sources" ]; then
        binds+=(--ro-bind "$windows_sources" /sources)
        # Where this machine keeps them, so that the paths in them hold.
        mkdir -p "$cache"
        binds+=(--bind "$cache" "$cache")
    fi
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 TERM=dumb JOBS="${JOBS:-2}" ${windows_sources:+WINDOWS_SOURCES=/sources} \
        XDG_CACHE_HOME="$(dirname "$cache")" \
        bwrap --ro-bind "$root" / --dev /dev --proc /proc --tmpfs /tmp --tmpfs /run \
        --tmpfs /var/tmp --tmpfs /root "${binds[@]}" --chdir /work/clone \
        --unshare-net --unshare-pid --unshare-ipc --die-with-parent \
        bash -c "$*" >"$log" 2>&1
}

find_made_by_scripts
failed=()
for set in "${sets[@]}"; do
    if needs_windows "$set" && [ -z "$windows_sources" ]; then
        say "$set: left out, WINDOWS_SOURCES is not set"
        continue
    fi
    began=$(date +%s)
    mapfile -t packages < <(closure $(installed_sets "$set"))
    missing=$(printf '%s\n' "${packages[@]}" | sed -n 's/^MISSING //p')
    if [ -n "$missing" ]; then
        say "$set: not installed on this machine, so not checked: $(echo $missing) (scripts/install-deps all)"
        failed+=("$set")
        continue
    fi
    here="$work/$set"
    rm -rf "$here"
    make_view "$here/root" "${packages[@]}"
    copy_tree "$here/clone"
    if $full; then
        targets=$(whole_target "$set")
    else
        targets=$(configure_step "$set")
    fi
    log="$work/$set.log"
    if run_in_view "$here/root" "$here/clone" "$log" "make $targets"; then
        say "$set: make $targets works with its ${#packages[@]} packages ($(($(date +%s) - began)) s)"
    else
        tail -n 25 "$log" >&2
        say "$set: make $targets FAILED with its ${#packages[@]} packages; log: $log"
        failed+=("$set")
    fi
    $keep || rm -rf "$here"
done

if [ ${#failed[@]} -gt 0 ]; then
    say "failed: ${failed[*]}"
    exit 1
fi
