#!/usr/bin/env bash
# Runs a test where the kernel makes input devices with uinput: on this
# machine where it has /dev/uinput, else in the tests' VM (tests/vm/run.sh),
# with the source folder shared read-only and the build folder writable.
# LAUNCHER_VM=always takes the VM even where this machine has uinput.
#
#   tests/vm/with-uinput.sh COMMAND [ARG...]
#
# Expects LAUNCHER_VM_DIR (the build folder's vm/), LAUNCHER_SOURCE_DIR
# and LAUNCHER_BUILD_DIR in the environment.
set -euo pipefail
if [ -w /dev/uinput ] && [ "${LAUNCHER_VM:-}" != always ]; then
    exec "$@"
fi
[ -w /dev/uinput ] || echo "vm: no /dev/uinput on this machine; the test runs in the VM" >&2
exec "$(dirname "$0")/run.sh" "$LAUNCHER_VM_DIR" --ro "$LAUNCHER_SOURCE_DIR" --rw "$LAUNCHER_BUILD_DIR" -- "$@"
