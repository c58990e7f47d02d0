#!/usr/bin/env bash
# The fleet path on a real Slurm cluster: starts the local three-node cluster, submits
# benchmark-nodes.sbatch on all three nodes and checks the three results files (valid against
# the schema, one from each of n1, n2, n3); then a run made to fail on n2 must fail the job
# and name n2. The cluster is stopped however the test ends.
#
#   slurm-fleet-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped, reason on standard output) when Slurm or munge is not installed or
# the user is not root, unless CI=true, where that is a failure.
set -euo pipefail
program=$(realpath "$1")
source_dir=$(realpath "$2")
cluster=$source_dir/scripts/fleet/local-cluster.sh
sbatch_script=$source_dir/scripts/fleet/benchmark-nodes.sbatch
schema=$source_dir/docs/results-json.schema.json

skip() {
    if [ "${CI:-}" = "true" ]; then
        echo "FAILED: $* (required in CI; scripts/setup.sh --fleet installs it)"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}
for tool in slurmctld slurmd sbatch munged python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
python3 -c 'import jsonschema' 2>/dev/null || skip "python3-jsonschema is not installed"
[ "$(id -u)" -eq 0 ] || skip "the local Slurm cluster needs root"

work=$(mktemp -d /tmp/morvanic-fleet-test.XXXXXX)
chmod 0755 "$work"
export MORVANIC_CLUSTER_DIR=$work/cluster
# A port range of its own, so that a cluster someone started by hand does not stand in the way.
export MORVANIC_CLUSTER_PORT=46850
finish() {
    status=$?
    "$cluster" stop || status=1
    if [ "$status" -ne 0 ]; then
        echo "--- kept for a look: $work"
    else
        rm -rf "$work"
    fi
    exit "$status"
}
trap finish EXIT
settings=$("$cluster" start)
eval "$settings"
"$cluster" status

cd "$work"
echo "== three nodes, each delivers a results file"
export MORVANIC_BENCHMARK=$program
status=0
sbatch --nodes=3 --wait --output=all.out "$sbatch_script" results -t 0.01 -j 1 || status=$?
cat all.out
[ "$status" -eq 0 ] || { echo "FAILED: the job ended with $status"; exit 1; }
grep -q '^benchmark-nodes: all 3 nodes delivered a results file' all.out
shopt -s nullglob
files=(results/*.json)
[ ${#files[@]} -eq 3 ] || { echo "FAILED: ${#files[@]} results files, expected 3"; exit 1; }
python3 "$source_dir/tests/fleet/check-results.py" "$schema" "${files[@]}" --nodes n1,n2,n3
# The job ends by drawing the fleet report of its files, one row per node.
report=(results/job-*/fleet-report.txt)
[ ${#report[@]} -eq 1 ] || { echo "FAILED: no fleet report of the job"; exit 1; }
for node in n1 n2 n3; do
    grep -q "^$node " "${report[0]}" || { echo "FAILED: the fleet report has no row of $node"; exit 1; }
done

echo "== a run that fails on n2"
# The real program, given an option value it refuses (status 2) on node n2 only.
cat >failing-on-n2.sh <<SCRIPT
#!/bin/sh
if [ "\$SLURMD_NODENAME" = n2 ]; then exec "$program" -j -5 "\$@"; fi
exec "$program" "\$@"
SCRIPT
chmod +x failing-on-n2.sh
export MORVANIC_BENCHMARK=$work/failing-on-n2.sh
status=0
sbatch --nodes=3 --wait --output=failing.out "$sbatch_script" failing -t 0.01 -j 1 || status=$?
cat failing.out
[ "$status" -ne 0 ] || { echo "FAILED: the job succeeded although n2 failed"; exit 1; }
last=$(tail -n 1 failing.out)
case "$last" in
*"FAILED: 2 of 3 nodes"*"n2 (exit status 2"*) ;;
*) echo "FAILED: the last line does not name n2: $last"; exit 1 ;;
esac
case "$last" in *n1*|*n3*) echo "FAILED: the last line names a node that delivered: $last"; exit 1 ;; esac
files=(failing/*.json)
[ ${#files[@]} -eq 2 ] || { echo "FAILED: ${#files[@]} results files, expected 2"; exit 1; }
echo "fleet test passed"
