#!/usr/bin/env bash
# Fails unless every kernel of each optimized instance was compiled as trained, hot code: with
# profile feedback the compiler puts a function whose counts show it hot in .text.hot. A
# kernel left out of the training run would land in .text (compiled as without a profile) or
# .text.unlikely (shrunk as never-run code). Prints one line per kernel elsewhere.
#
# Usage: check-trained-kernels.sh OBJDUMP LIBRARY...   (ELF objects)
set -euo pipefail
objdump=$1
shift
status=0
for library in "$@"; do
    # "section name" of every function symbol whose name holds run_kernel_NN (not its .cold part).
    sections=$("$objdump" -t "$library" | awk '
        $3 == "F" && $NF ~ /run_kernel_[0-9][0-9]/ && $NF !~ /\.cold$/ { print $4, $NF }')
    count=$(grep -c . <<<"$sections" || true)
    if [ "$count" -ne 24 ]; then
        echo "check-trained-kernels: $(basename "$library") holds $count kernel functions, not 24" >&2
        status=1
    fi
    while read -r section name; do
        if [ "$section" != ".text.hot" ]; then
            echo "check-trained-kernels: $(basename "$library"): $name is in $section, not .text.hot" >&2
            status=1
        fi
    done <<<"$sections"
    if [ "$status" -eq 0 ]; then
        echo "check-trained-kernels: every kernel of $(basename "$library") is trained, hot code"
    fi
done
exit "$status"
