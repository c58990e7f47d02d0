#!/usr/bin/env bash
# The batch script and the per-node launcher check their judging options at once, before any
# node runs (not when the report is drawn, hours later): each bad case ends with status 2 and
# names the option. Needs no cluster: the checks come before anything talks to Slurm.
#
#   script-options-test.sh <source directory>
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d /tmp/morvanic-script-options.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
cases=(
    "--fail-below|--fail-below 0 results"
    "--fail-below|--fail-below -0.5 results"
    "--fail-below|--fail-below x results"
    "--fail-below-previous|--fail-below-previous 0.0 results"
    "--fail-below-previous needs --previous|--fail-below-previous 0.9 results"
    "--fail-below-history|--fail-below-history 0 results"
    "--fail-below-history needs --previous|--fail-below-history 0.9 results"
    "--baseline|--baseline missing.json results"
    "--reference|--reference missing.json results"
    "--max-drain|--drain --max-drain 101% results"
    "--max-drain|--drain --max-drain -1 results"
    "--max-drain|--drain --max-drain half results"
    "--previous|--previous missing-dir results"
    "unknown option|--fail-bellow 0.8 results"
    "no results directory|--drain"
)
failed=0
for script in "$source_dir/scripts/fleet/benchmark-nodes.sbatch" "$source_dir/scripts/fleet/submit-per-node.sh"; do
    for entry in "${cases[@]}"; do
        named=${entry%%|*}
        read -r -a arguments <<<"${entry#*|}"
        status=0
        SLURM_JOB_ID=1 bash "$script" "${arguments[@]}" >out 2>&1 || status=$?
        if [ "$status" -ne 2 ] || ! grep -q -- "$named" out; then
            echo "FAILED: ${script##*/} ${arguments[*]}: status $status, output: $(cat out)"
            failed=1
        fi
    done
    [ ! -e results ] || { echo "FAILED: ${script##*/} made the results directory"; failed=1; }
done
[ "$failed" = 0 ] && echo "script options test passed"
exit "$failed"
