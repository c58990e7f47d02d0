#!/usr/bin/env bash
# Makes the results files of tests/data/fleet-real with the real program: short runs with
# scores (-t 0.01 --mode full) of a pretend Slurm fleet on one machine, each "node" named by
# the variables Slurm hands its tasks, and some run with other settings or under contention:
#
#   tests/data/fleet-real/make-files.sh build/morvanic-benchmark
#
# n1 to n3     -j 2, the settings most nodes ran (n1 twice: the first file is superseded,
#              and is also n1's earlier result for --previous)
# n4           -j 1 (1 thread where the others ran 2)
# n5           -j 2 --isa x86-64 (the baseline instruction set where the others ran auto)
# n6           -j 2 --mode workstation (the Workstation plan where the others ran Full)
# n7           -j 2 with two busy processes per logical processor beside it
#              (scripts/with-busy-processors.sh): contention warnings, a low score
set -euo pipefail
program=$(realpath "${1:?usage: $0 <morvanic-benchmark>}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() { # node, file, options...
    local node=$1 file=$2
    shift 2
    env SLURM_JOB_ID=4711 SLURMD_NODENAME="$node" SLURM_PROCID=0 SLURM_CPUS_ON_NODE=2 \
        SLURM_JOB_PARTITION=batch \
        "$program" -t 0.01 --mode full --no-progress -o "$scratch/$node" \
        --export-json "$here/$file" "$@" >/dev/null
}
run n1 n1-earlier.json -j 2
sleep 1 # a later start for the file that counts
run n1 n1.json -j 2
run n2 n2.json -j 2
run n3 n3.json -j 2
run n4 n4-one-thread.json -j 1
run n5 n5-baseline-isa.json -j 2 --isa x86-64
run n6 n6-workstation.json -j 2 --mode workstation
"$root/scripts/with-busy-processors.sh" bash -c "$(declare -f run); here='$here' \
    program='$program' scratch='$scratch' run n7 n7-contended.json -j 2"
