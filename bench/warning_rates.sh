#!/usr/bin/env bash
# How often short runs warn, and how their scores spread, on this machine as it is and with
# two busy processes per logical processor beside it: ten runs of "-t 0.01 -j 1" per program
# and condition, the programs interleaved so that they meet the same machine. Prints one
# line per run (condition, program, score, warnings by kind) and a count per condition and
# program.
#
#   bench/warning_rates.sh [runs] <program> [<program> ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=10
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    runs=$1
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [runs] <program> [<program> ...]" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per run: the Manual score and which warnings it printed.
measure() {
    local condition=$1
    shift
    for ((i = 1; i <= runs; ++i)); do
        for program in "$@"; do
            "$program" -t 0.01 -j 1 -o "$work/r" >"$work/out" 2>"$work/err" || true
            local score speed held rate
            score=$(grep -a '^Manual ' "$work/out" | awk '{print $3}')
            speed=$(grep -c "speed changed" "$work/err" || true)
            held=$(grep -c "held the processor" "$work/err" || true)
            rate=$(grep -c "not finite and positive" "$work/err" || true)
            printf '%s\t%s\t%s\tspeed=%s\theld=%s\trate=%s\n' "$condition" "$program" "$score" \
                "$speed" "$held" "$rate"
        done
    done
}

{
    measure quiet "$@"
    "$here/../scripts/with-busy-processors.sh" bash -c "$(declare -f measure); runs=$runs; \
        work=$work; measure load $(printf '%q ' "$@")"
} | tee "$work/lines"

echo "condition program runs_warned_speed runs_warned_held runs_warned_rate scores"
awk -F'\t' '{k=$1" "$2; n[k]++; if ($4!="speed=0") s[k]++; if ($5!="held=0") h[k]++;
             if ($6!="rate=0") r[k]++; sc[k]=sc[k]" "$3}
            END {for (k in n) printf "%s %d/%d %d/%d %d/%d%s\n", k, s[k], n[k], h[k], n[k],
                 r[k], n[k], sc[k]}' "$work/lines" | sort
