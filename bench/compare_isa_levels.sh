#!/usr/bin/env bash
# Per-kernel time of one repetition in the optimized instance of every level this machine
# runs (x86-64, x86-64-v3, x86-64-v4), side by side: interleaved rounds, each kernel's best
# time, and its ratio to the baseline (above 1: faster). Levels the machine cannot run are
# named on standard error and left out. Builds nothing.
#
# Usage: bench/compare_isa_levels.sh [BUILD_DIR [PASS [ROUNDS]]]   (default build, 0, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
pass=${2:-0}
rounds=${3:-3}
bench="$build/bench-repetitions"

levels=$("$bench" --levels)
variants=()
for level in x86-64 x86-64-v3 x86-64-v4; do
    if grep -qx -- "$level" <<<"$levels"; then
        variants+=("$level=$bench $pass $level")
    else
        echo "compare_isa_levels: this machine cannot run $level code; left out" >&2
    fi
done
if [ "${#variants[@]}" -lt 2 ]; then
    echo "compare_isa_levels: only the baseline runs here, nothing to compare" >&2
    exit 1
fi
exec python3 "$root/bench/compare_kernel_times.py" --rounds "$rounds" "${variants[@]}"
