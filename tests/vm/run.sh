#!/usr/bin/env bash
# Runs a command in the tests' VM: Debian's kernel, with uinput, booted by
# qemu on the root file system of tests/vm/image.sh (made first if it is
# missing or out of date), with folders of this machine shared into it at
# the same paths. The command runs as root there, in the current folder,
# with this environment (less what belongs to this machine's session); its
# output and status come back as its own. A VM that does not boot, or a
# command that overruns, ends the run with the console's last lines.
#
#   tests/vm/run.sh DIR [--ro PATH]... [--rw PATH]... -- COMMAND [ARG...]
#
# DIR holds the VM (the build folder's vm/). VM_BOOT_SECONDS (default 120)
# limits the boot, VM_RUN_SECONDS (default 600) the command. KVM is used
# where it boots the kernel; elsewhere, and with VM_ACCEL=tcg, qemu
# emulates the processor. Ends with status 77, saying why, only where qemu
# cannot run at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage() { echo "usage: $0 DIR [--ro PATH]... [--rw PATH]... -- COMMAND [ARG...]" >&2; exit 2; }
say() { echo "vm: $*" >&2; }
[ $# -ge 1 ] || usage
dir=$1
shift
shares=()
while [ $# -gt 0 ]; do
    case $1 in
    --ro | --rw) [ $# -ge 2 ] || usage; shares+=("$(cd "$2" && pwd) ${1#--}"); shift 2 ;;
    --) shift; break ;;
    *) usage ;;
    esac
done
[ $# -gt 0 ] || usage

qemu=qemu-system-x86_64
if ! command -v "$qemu" >/dev/null; then
    echo "skipped: no $qemu to start the VM with (scripts/install-deps vm)"
    exit 77
fi
if ! version=$("$qemu" --version 2>&1 | head -n 1); then
    echo "skipped: $qemu cannot run here: $version"
    exit 77
fi

"$here/image.sh" "$dir" || exit $?
dir=$(cd "$dir" && pwd)

job=$(mktemp -d /tmp/launcher-vm-XXXXXX)
qemu_pid=
cleanup() {
    [ -z "$qemu_pid" ] || kill "$qemu_pid" 2>/dev/null || true
    rm -rf "$job"
}
trap cleanup EXIT

# The shared folders, outermost first, so that one inside another is
# mounted over it.
share_options=()
number=0
while read -r path mode; do
    number=$((number + 1))
    readonly=
    [ "$mode" = rw ] || readonly=,readonly=on
    share_options+=(-fsdev "local,id=share$number,path=$path,security_model=none$readonly"
        -device "virtio-9p-pci,fsdev=share$number,mount_tag=share$number")
    echo "share$number $path $mode" >>"$job/shares"
done < <([ ${#shares[@]} -eq 0 ] || printf '%s\n' "${shares[@]}" | awk '{ print length($1) "\t" $0 }' | sort -n | cut -f 2-)
touch "$job/shares"

# The command, in this folder, with this environment less this machine's
# session: its search path, home, display and terminal.
{
    printf 'cd %q 2>/dev/null || cd /\n' "$PWD"
    while IFS= read -r -d '' entry; do
        name=${entry%%=*}
        case $name in
        PATH | HOME | PWD | OLDPWD | SHLVL | _ | DISPLAY | XAUTHORITY | WAYLAND_DISPLAY | TERM | TMPDIR | \
            USER | LOGNAME | MAIL | SHELL | XDG_* | DBUS_* | SSH_* | BASH_FUNC_*) continue ;;
        esac
        [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
        printf 'export %s=%q\n' "$name" "${entry#*=}"
    done < <(env -0)
    printf 'export HOME=/root\n'
    printf 'exec'
    printf ' %q' "$@"
    printf '\n'
} >"$job/script"
run_seconds=${VM_RUN_SECONDS:-600}
echo "$run_seconds" >"$job/seconds"

# KVM where this machine has it and it has booted the kernel here; a kernel
# KVM once failed to boot on this machine's own kernel is emulated.
kvm_broken=$dir/kvm-boots-nothing
accel=tcg
if [ "${VM_ACCEL:-}" != tcg ] && [ -r /dev/kvm ] && [ -w /dev/kvm ] &&
    [ "$(cat "$kvm_broken" 2>/dev/null)" != "$(uname -r)" ]; then
    accel=kvm
fi

boot() { # accelerator, seconds for the boot
    local cpu=max
    [ "$1" = kvm ] && cpu=host
    rm -f "$job/console" "$job/status" "$job/output"
    timeout -k 5 $(($2 + run_seconds + 30)) "$qemu" -nodefaults -no-user-config -display none \
        -no-reboot -machine q35 -accel "$1" -cpu "$cpu" -smp 2 -m 1536 \
        -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img" \
        -append "root=/dev/vda rw init=/sbin/vm-init console=ttyS0 quiet panic=-1" \
        -drive "file=$dir/root.ext2,format=raw,if=virtio,snapshot=on" \
        -serial "file:$job/console" \
        -fsdev "local,id=job,path=$job,security_model=none" -device virtio-9p-pci,fsdev=job,mount_tag=job \
        "${share_options[@]}" </dev/null >"$job/qemu.log" 2>&1 &
    qemu_pid=$!
    local deadline=$((SECONDS + $2))
    until grep -q '^vm: up' "$job/console" 2>/dev/null; do
        if ! kill -0 "$qemu_pid" 2>/dev/null; then
            wait "$qemu_pid" || true
            qemu_pid=
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            kill "$qemu_pid" 2>/dev/null || true
            wait "$qemu_pid" || true
            qemu_pid=
            echo "(the VM had not booted after $2 s and was stopped)" >>"$job/console"
            return 1
        fi
        sleep 0.2
    done
    booted=$SECONDS
    wait "$qemu_pid" || true
    qemu_pid=
}

console_tail() {
    echo "--- the VM's console, last lines:"
    tail -n 30 "$job/console" 2>/dev/null | tr -d '\r'
    [ ! -s "$job/qemu.log" ] || { echo "--- qemu:"; tail -n 10 "$job/qemu.log"; }
}

boot_seconds=${VM_BOOT_SECONDS:-120}
began=$SECONDS
booted=
if [ "$accel" = kvm ] && ! boot kvm 20; then
    say "KVM did not boot Debian's kernel here; emulating the processor instead"
    console_tail >&2
    uname -r >"$kvm_broken"
    accel=tcg
    began=$SECONDS
fi
if [ -z "$booted" ] && ! boot tcg "$boot_seconds"; then
    say "the VM did not boot ($accel, $version)"
    console_tail
    exit 1
fi
ended=$SECONDS
[ ! -e "$job/output" ] || cat "$job/output"
if [ ! -s "$job/status" ]; then
    say "the VM ended without the command's status"
    console_tail
    exit 1
fi
status=$(cat "$job/status")
say "booted in $((booted - began)) s ($accel), ran the command in $((ended - booted)) s; status $status"
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || console_tail
exit "$status"
