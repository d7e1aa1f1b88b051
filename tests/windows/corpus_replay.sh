#!/usr/bin/env bash
# The config.ini corpus of the fuzzer (fuzz/corpus), replayed by the Windows
# build under Wine as every test run replays it on Linux: the round trip's
# rules hold there too, and each file is saved as the same bytes on both
# systems, line ends aside (CR LF on Windows). A setting read one way on
# Linux and another on Windows shows here.
#
# Expects LINUX_REPLAY and WINDOWS_REPLAY (config_corpus_replay of each
# build) and CORPUS besides what lib.sh needs.
. "$(dirname "$0")/lib.sh"

mkdir -p "$T/linux" "$T/windows"
"$LINUX_REPLAY" --saved "$T/linux" "$CORPUS" 2>"$T/linux.log"
status=$?
check "the Linux build replays the corpus (status $status: $(tail -n 2 "$T/linux.log"))" \
    test "$status" -eq 0
# Wine shows the Unix file system as drive Z:.
z_path() { echo "Z:${1//\//\\}"; }
"$WINE" "$WINDOWS_REPLAY" --saved "$(z_path "$T/windows")" "$(z_path "$CORPUS")" 2>"$T/windows.log"
status=$?
check "the Windows build replays the corpus under Wine (status $status: $(tail -n 2 "$T/windows.log"))" \
    test "$status" -eq 0

# Linux's save with each line end made CR LF is Windows' save.
saved_alike() { # name
    perl -pe 's/\n/\r\n/g' "$T/linux/$1" | cmp -s - "$T/windows/$1" || {
        diff <(cat "$T/linux/$1") <(tr -d '\r' <"$T/windows/$1") >&2
        return 1
    }
}
count=0
for saved in "$T/linux"/*; do
    name=$(basename "$saved")
    check "$name: saved alike on both systems" saved_alike "$name"
    count=$((count + 1))
done
check "every file of the corpus saved on both ($count on Linux)" \
    test "$count" -eq "$(find "$CORPUS" -maxdepth 1 -type f | wc -l)" -a \
    "$(ls "$T/windows" | wc -l)" -eq "$count"
finish
