#!/usr/bin/env bash
# Makes the tests' VM in DIR (the build folder's vm/): Debian's kernel
# (vmlinuz), its initial RAM disk (initrd.img) and a root file system
# (root.ext2) made by mmdebstrap from Debian's archive, of the same release
# as this machine, with the packages of tests/vm/packages. The recipe (that
# list, this script and the VM's init) is hashed into recipe.sha256: the VM
# is made again only when it changes. Several tests may ask at once; one
# makes it, the others wait for it.
#
#   tests/vm/image.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
dir=$(cd "$1" && pwd)
say() { echo "vm image: $*" >&2; }

recipe=$(cat "$here/packages" "$here/image.sh" "$here/init" | sha256sum | cut -d ' ' -f 1)
exec 9>"$dir/.lock"
flock -w 1000 9 || { say "another run has been making the VM for 1000 s; stopped waiting for it"; exit 1; }
if [ "$(cat "$dir/recipe.sha256" 2>/dev/null)" = "$recipe" ] &&
    [ -s "$dir/vmlinuz" ] && [ -s "$dir/initrd.img" ] && [ -s "$dir/root.ext2" ]; then
    exit 0
fi
rm -f "$dir"/{recipe.sha256,vmlinuz,initrd.img,root.ext2}

# Without root, mmdebstrap makes it in a user namespace of its own, with
# the subordinate user ids of /etc/subuid.
if [ "$(id -u)" -ne 0 ] && ! grep -q "^$(id -un):" /etc/subuid 2>/dev/null; then
    echo "skipped: making the VM's root file system needs root, or subordinate user ids" \
        "(/etc/subuid) for mmdebstrap to make it in a user namespace"
    exit 77
fi

packages=$(sed 's/#.*//' "$here/packages" | xargs | tr ' ' ,)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
# Kept small: Essential packages and the list without their recommendations,
# without documentation, translations, and the kernel's modules for
# hardware a VM has none of. What is left of the modules is enough for the
# virtio disk, the shared folders (9p) and uinput.
excluded=('/usr/share/doc/*' '/usr/share/man/*' '/usr/share/info/*' '/usr/share/locale/*')
for modules in drivers/gpu drivers/net drivers/media drivers/infiniband drivers/staging drivers/scsi \
    drivers/usb drivers/bluetooth drivers/iio drivers/mtd drivers/isdn drivers/ata drivers/md \
    drivers/hwmon drivers/platform drivers/nvme sound net/wireless net/mac80211 net/bluetooth \
    net/netfilter net/ipv4/netfilter net/ipv6/netfilter fs/btrfs fs/xfs fs/ocfs2 fs/nfs fs/nfsd \
    fs/f2fs fs/gfs2 fs/smb fs/ceph fs/bcachefs fs/ubifs; do
    excluded+=("/lib/modules/*/kernel/$modules/*")
done
dpkg_options=()
for path in "${excluded[@]}"; do dpkg_options+=(--dpkgopt="path-exclude=$path"); done

# The initial RAM disk needs only what mounts the root file system: the
# virtio disk and ext4's driver, which reads ext2 too.
initramfs='mkdir -p "$1/etc/initramfs-tools/conf.d" "$1/usr/share/initramfs-tools/modules.d" &&
    echo MODULES=list >"$1/etc/initramfs-tools/conf.d/vm" &&
    printf "%s\n" virtio_pci virtio_blk ext4 crc32c_generic >"$1/usr/share/initramfs-tools/modules.d/vm"'
# The kernel and its RAM disk are booted from outside the file system.
printf -v out %q "$dir"
boot_files="cp \"\$1\"/boot/vmlinuz-* $out/vmlinuz.new && cp \"\$1\"/boot/initrd.img-* $out/initrd.img.new &&
    rm -rf \"\$1\"/boot/*"
printf -v init %q "$here/init"
init="install -m 755 $init \"\$1/sbin/vm-init\""

say "making it with mmdebstrap from Debian's $suite ($(wc -w <<<"${packages//,/ }") packages and what they need)"
began=$(date +%s)
timeout -k 10 900 mmdebstrap --variant=essential --include="$packages" "${dpkg_options[@]}" \
    --essential-hook="$initramfs" \
    --customize-hook="$boot_files" --customize-hook="$init" \
    "$suite" "$dir/root.new.ext2" </dev/null >"$dir/image.log" 2>&1 || {
    tail -n 30 "$dir/image.log" >&2
    say "mmdebstrap failed or took more than 900 s; its whole log: $dir/image.log"
    exit 1
}
mv "$dir/vmlinuz.new" "$dir/vmlinuz"
mv "$dir/initrd.img.new" "$dir/initrd.img"
mv "$dir/root.new.ext2" "$dir/root.ext2"
echo "$recipe" >"$dir/recipe.sha256"
say "made in $(($(date +%s) - began)) s: $(du -sh "$dir/root.ext2" | cut -f 1) root file system"
