#!/usr/bin/env bash
# Fails when the disassembly of a library or object file holds a fused multiply-add
# instruction (vfmadd*, vfmsub*, vfnmadd*, vfnmsub*, vfmaddsub*, vfmsubadd*): the optimized
# kernel instances must round every product and every sum on its own, as the unoptimized
# one does. Prints one line per instruction found, naming the file, member and function.
#
# Usage: check-no-fma.sh OBJDUMP FILE...
set -euo pipefail
objdump=$1
shift

status=0
for file in "$@"; do
    found=$("$objdump" -d -C --no-show-raw-insn "$file" | awk -F '\t' -v file="$(basename "$file")" '
        /: +file format / { member = $1; sub(/:.*/, "", member); next }
        /^[0-9a-f]+ <.*>:$/ { function_name = $0; sub(/^[0-9a-f]+ </, "", function_name); sub(/>:$/, "", function_name); next }
        $2 ~ /(^|[ }])vfn?m(add|sub)/ { print "check-no-fma: " file "(" member "): " function_name ": " $2 }
    ')
    if [ -n "$found" ]; then
        echo "$found" >&2
        status=1
    fi
done
if [ "$status" -eq 0 ]; then
    echo "check-no-fma: no fused multiply-add in $#" "file(s)"
fi
exit "$status"
