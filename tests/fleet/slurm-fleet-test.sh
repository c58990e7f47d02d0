#!/usr/bin/env bash
# The fleet path on a real Slurm cluster: starts the local three-node cluster, submits
# benchmark-nodes.sbatch on all three nodes and checks the three results files (valid against
# the schema, one from each of n1, n2, n3, labelled by node), the job's fleet report and
# verdict, and that its output file was added to, not replaced; then a run made to fail on n2
# must fail the job, name n2, and (without --drain) leave n2 in service; a job with a time limit
# must give its run --time-limit below it and name the node too slow; and a node set DOWN
# during a job must end it without a requeue, its output kept. The cluster is stopped however
# the test ends.
#
#   slurm-fleet-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped, reason on standard output) when Slurm or munge is not installed or
# the user is not root, unless CI=true, where that is a failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46850

echo "== three nodes, each delivers a results file"
# A job never replaces an output file (a requeued job would lose the first attempt's lines).
echo "a line from before" >all.out
status=0
sbatch --nodes=3 --wait --output=all.out "$sbatch_script" results -t 0.01 -j 1 || status=$?
cat all.out
[ "$status" -eq 0 ] || { echo "FAILED: the job ended with $status"; exit 1; }
[ "$(head -n 1 all.out)" = "a line from before" ] || { echo "FAILED: the output file was replaced"; exit 1; }
last=$(tail -n 1 all.out)
[[ "$last" == "benchmark-nodes: all 3 nodes delivered a results file into $work/results and passed" ]] ||
    { echo "FAILED: last line: $last"; exit 1; }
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
# Its verdict: one passing machine per node, labelled by the node.
python3 - results/job-*/verdict.json <<'PY'
import json, sys
machines = json.load(open(sys.argv[1]))["machines"]
found = sorted((m["label"], m["node"], m["fails"]) for m in machines)
expected = [(n, n, False) for n in ("n1", "n2", "n3")]
assert found == expected, f"verdict machines {found}, expected {expected}"
PY

echo "== a run that fails on n2"
# The real program on n2 told to write its results file where it cannot: it stops with 1.
cat >failing-on-n2.sh <<SCRIPT
#!/bin/sh
if [ "\$SLURMD_NODENAME" = n2 ]; then exec "$program" --export-json "$work/missing/r.json" "\$@"; fi
exec "$program" "\$@"
SCRIPT
chmod +x failing-on-n2.sh
export MORVANIC_BENCHMARK=$work/failing-on-n2.sh
status=0
sbatch --nodes=3 --wait --output=failing.out "$sbatch_script" failing -t 0.01 -j 1 || status=$?
cat failing.out
[ "$status" -ne 0 ] || { echo "FAILED: the job succeeded although n2 failed"; exit 1; }
last=$(tail -n 1 failing.out)
expected="benchmark-nodes: FAILED: 1 of 3 nodes: n2 (no results file: exit status 1, see $work/failing/job-"
[[ "$last" == "$expected"*"/n2.log)" ]] || { echo "FAILED: the last line does not name n2 alone: $last"; exit 1; }
files=(failing/*.json)
[ ${#files[@]} -eq 2 ] || { echo "FAILED: ${#files[@]} results files, expected 2"; exit 1; }
# Without --drain, nothing is drained.
if grep -q 'drained' failing.out || sinfo -h -N -n n2 -o %T | grep -q drain; then
    echo "FAILED: n2 was drained without --drain"
    exit 1
fi
echo "== a job with a time limit: the run stops below it and the node is named too slow"
# One minute for the job, and a run of two jobs of 72 kernel runs at 0.5 s each (72 s): the
# run is given --time-limit below the minute, stops there with status 3 and the job says so,
# long before Slurm would end it.
export MORVANIC_BENCHMARK=$program
status=0
sbatch --nodes=1 --time=1 --wait --output=limited.out "$sbatch_script" limited -t 0.5 --mode full -j 1 ||
    status=$?
cat limited.out
[ "$status" -eq 1 ] || { echo "FAILED: the job ended with $status, expected 1"; exit 1; }
limit=$(sed -n 's/^benchmark-nodes: each run stops at --time-limit \([0-9]*\) s.*/\1/p' limited.out)
[ -n "$limit" ] && [ "$limit" -gt 0 ] && [ "$limit" -lt 60 ] ||
    { echo "FAILED: no --time-limit below the job's minute: \"$limit\""; exit 1; }
last=$(tail -n 1 limited.out)
[[ "$last" == "benchmark-nodes: FAILED: 1 of 1 nodes: n"?" (no results file: too slow to finish, the run stopped at its --time-limit (exit status 3), see "* ]] ||
    { echo "FAILED: last line: $last"; exit 1; }
grep -q '^status=3$' limited/job-*/n?.status || { echo "FAILED: the node's status is not 3"; exit 1; }
grep -q 'the run stopped at its time limit' limited/job-*/n?.log || { echo "FAILED: the node's log does not say why"; exit 1; }
files=(limited/*.json)
[ ${#files[@]} -eq 0 ] || { echo "FAILED: a results file from a run that did not end"; exit 1; }

echo "== a node that fails during the job: no requeue, no output lost"
cat >stuck-on-n3.sh <<SCRIPT
#!/bin/sh
if [ "\$SLURMD_NODENAME" = n3 ]; then touch "$work/n3-started"; sleep 600; fi
exec "$program" "\$@"
SCRIPT
chmod +x stuck-on-n3.sh
status=0
MORVANIC_BENCHMARK=$work/stuck-on-n3.sh sbatch --nodes=3 --wait --output=node-failure.out \
    "$sbatch_script" node-failure -t 0.01 -j 1 >submitted.out &
submitter=$!
for _ in $(seq 600); do [ -e n3-started ] && break; sleep 0.2; done
[ -e n3-started ] || { echo "FAILED: the task on n3 did not start"; exit 1; }
scontrol update NodeName=n3 State=DOWN Reason="node failure test"
wait "$submitter" || status=$?
cat node-failure.out
job=$(sed -n 's/^Submitted batch job //p' submitted.out)
# sbatch --wait's own status for a job Slurm ended is Slurm's (0 or 1 from run to run): the
# job's state and its last line are what to go by.
echo "sbatch --wait returned $status"
[[ "$(tail -n 1 node-failure.out)" == "benchmark-nodes: FAILED: the job was ended by Slurm"* ]] ||
    { echo "FAILED: the job's last line does not say it was ended"; exit 1; }
grep -q 'Node failure on n3' node-failure.out || { echo "FAILED: the node failure is not in the output"; exit 1; }
scontrol show job "$job" | tee job.txt | grep -q 'Restarts=0 ' || { echo "FAILED: the job was requeued"; exit 1; }
grep -q 'JobState=NODE_FAIL' job.txt || { echo "FAILED: the job did not end as NODE_FAIL"; exit 1; }
# The cluster may have put n3 back already (ReturnToService=2).
sinfo -h -N -n n3 -o %T | grep -q '^idle' || scontrol update NodeName=n3 State=RESUME
echo "fleet test passed"
