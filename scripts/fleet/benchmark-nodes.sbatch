#!/bin/bash
# The benchmark on every node of a Slurm allocation, one whole node per run, each results
# file in one directory that all nodes share:
#
#   sbatch --nodes=16 --wait scripts/fleet/benchmark-nodes.sbatch results/ [program options]
#
# e.g. "results/ -t 0.2 --mode full --repeat 3" (-t alone is Manual mode, which has no
# scores). Each node runs the program once with -j set to the processors Slurm gave the job
# there, --no-progress and --results-dir <directory>; options
# after the directory come later and so take precedence (-j too). The program is
# "morvanic-benchmark" on PATH, or the one $MORVANIC_BENCHMARK names.
#
# What lands where (in the directory):
#   <host>-<UTC start>-<pid>.json     each node's results file
#   job-<job id>/<node>.log           the node's console output and error lines
#   job-<job id>/<node>.html/.txt     the node's reports
#   job-<job id>/<node>.status        the node's exit status and its results file
# The job's own output (sbatch's --output) ends with one status line, and the job fails
# (exit status 1) unless every node delivered a results file; the line names those that did not.
#SBATCH --job-name=morvanic-fleet
#SBATCH --ntasks-per-node=1
#SBATCH --exclusive
#SBATCH --output=morvanic-fleet-%j.out
set -uo pipefail

say() { echo "benchmark-nodes: $*"; }

if [ $# -lt 1 ] || [ -z "$1" ]; then
    say "usage: sbatch --nodes=<n> [--wait] benchmark-nodes.sbatch <results directory> [program options]" >&2
    exit 2
fi
if [ -z "${SLURM_JOB_ID:-}" ]; then
    say "run me through sbatch (no SLURM_JOB_ID in the environment)" >&2
    exit 2
fi
results=$1
shift
program=${MORVANIC_BENCHMARK:-morvanic-benchmark}
if ! command -v "$program" >/dev/null; then
    say "program not found: $program (put morvanic-benchmark on PATH or set MORVANIC_BENCHMARK)" >&2
    exit 2
fi
program=$(command -v "$program")
# The nodes find the directory by the same path; relative paths mean the submission directory.
mkdir -p "$results" || exit 2
results=$(cd "$results" && pwd)
job_dir=$results/job-$SLURM_JOB_ID
mkdir -p "$job_dir" || exit 2
export MORVANIC_FLEET_PROGRAM=$program MORVANIC_FLEET_RESULTS=$results MORVANIC_FLEET_JOB_DIR=$job_dir

# One task per node. The job holds its nodes exclusively; --whole gives each task every
# processor of its node (a plain "srun --exclusive" would give a task just the one it asks for).
# shellcheck disable=SC2016 # expanded by the task, on its node
srun --ntasks-per-node=1 --whole --kill-on-bad-exit=0 bash -c '
    node=${SLURMD_NODENAME:?}
    log=$MORVANIC_FLEET_JOB_DIR/$node.log
    "$MORVANIC_FLEET_PROGRAM" -j "${SLURM_CPUS_ON_NODE:-0}" --no-progress \
        -c "slurm job $SLURM_JOB_ID node $node" -o "$MORVANIC_FLEET_JOB_DIR/$node" \
        --results-dir "$MORVANIC_FLEET_RESULTS" "$@" >"$log" 2>&1
    status=$?
    file=$(sed -n "s/^Results file: //p" "$log" | tail -n 1)
    printf "status=%s\nresults_file=%s\n" "$status" "$file" >"$MORVANIC_FLEET_JOB_DIR/$node.status"
    exit $status
' morvanic-fleet-task "$@"
srun_status=$?

# Which nodes delivered: the status file of each node of the allocation.
nodes=$(scontrol show hostnames "$SLURM_JOB_NODELIST")
missing=()
delivered=0
delivered_files=()
for node in $nodes; do
    status_file=$job_dir/$node.status
    status=$(sed -n 's/^status=//p' "$status_file" 2>/dev/null)
    file=$(sed -n 's/^results_file=//p' "$status_file" 2>/dev/null)
    if [ "$status" = 0 ] && [ -n "$file" ] && [ -s "$file" ]; then
        delivered=$((delivered + 1))
        delivered_files+=("$file")
        echo "$node: $file"
    elif [ -z "$status" ]; then
        missing+=("$node (no status: the task did not end; srun status $srun_status)")
    else
        missing+=("$node (exit status $status, see $job_dir/$node.log)")
    fi
done
count=$(echo "$nodes" | wc -w)

# The fleet report of this job's results files; the job's status stays the delivery's.
if [ ${#delivered_files[@]} -gt 0 ]; then
    if "$program" --report "${delivered_files[@]}" -o "$job_dir/fleet-report" >/dev/null; then
        say "fleet report: $job_dir/fleet-report.html"
    else
        say "fleet report: not drawn (status $?)"
    fi
fi

if [ ${#missing[@]} -eq 0 ]; then
    say "all $count nodes delivered a results file into $results"
    exit 0
fi
list=$(printf '; %s' "${missing[@]}")
say "FAILED: $delivered of $count nodes delivered a results file; none from: ${list#; }"
exit 1
