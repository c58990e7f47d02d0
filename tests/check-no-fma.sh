#!/usr/bin/env bash
# Fails when the disassembly of a library or object file holds a fused multiply-add
# instruction: the optimized kernel instances must round every product and every sum on its
# own, as the unoptimized one does. Prints one line per instruction found, naming the file,
# member and function. The instructions, by architecture:
# - x86-64: vfmadd*, vfmsub*, vfnmadd*, vfnmsub*, vfmaddsub*, vfmsubadd*;
# - 64-bit Arm, scalar: fmadd, fmsub, fnmadd, fnmsub; Advanced SIMD: fmla, fmls (and the
#   widening fmlal, fmlsl); SVE: fmla, fmls, fnmla, fnmls, fmad, fmsb, fnmad, fnmsb; the
#   bfloat16 bfmla*.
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
        $2 ~ /(^|[ }])vfn?m(add|sub)/ || $2 ~ /^(fn?madd|fn?msub|fn?ml[as]|fn?mad|fn?msb|bfml)/ { print "check-no-fma: " file "(" member "): " function_name ": " $2 }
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
