# Sourced by the tests that run on the local Slurm cluster: skips without the tools, makes a
# scratch directory ($work, the current directory afterwards), starts the cluster there on
# the port given and stops it (exactly its recorded daemons and its jobs' processes) however
# the test ends, and fails when any process of its jobs is left.
#
#   source cluster-test-setup.sh <morvanic-benchmark> <source directory> <port>
#
# Sets program, source_dir, sbatch_script, schema and work. A test that fails keeps $work.

program=$(realpath "$1")
source_dir=$(realpath "$2")
cluster=$source_dir/scripts/fleet/local-cluster.sh
sbatch_script=$source_dir/scripts/fleet/benchmark-nodes.sbatch
schema=$source_dir/docs/results-json.schema.json

source "$source_dir/tests/fleet/skip-without-tools.sh"
for tool in slurmctld slurmd sbatch munged ss python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
python3 -c 'import jsonschema' 2>/dev/null || skip "python3-jsonschema is not installed"
[ "$(id -u)" -eq 0 ] || skip "the local Slurm cluster needs root"

work=$(mktemp -d /tmp/morvanic-fleet-test.XXXXXX)
chmod 0755 "$work"
export MORVANIC_CLUSTER_DIR=$work/cluster
# A port range of its own, so that clusters of other tests, or one started by hand, do not
# stand in the way.
export MORVANIC_CLUSTER_PORT=$3
finish() {
    status=$?
    "$cluster" stop || status=1
    # Nothing the cluster's jobs started may outlive it.
    strays=$("$cluster" strays)
    if [ -n "$strays" ]; then
        echo "FAILED: processes of the cluster's jobs still running after stop:" $strays
        status=1
    fi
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
export MORVANIC_BENCHMARK=$program
