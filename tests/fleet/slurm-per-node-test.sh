#!/usr/bin/env bash
# submit-per-node.sh on the real local cluster with n3 set DOWN before submission: n1 and n2
# each get a single-node job, n3 none; the gathering job, started once both have ended, draws
# the fleet report and verdict of n1 and n2, names n3 as not run, and --wait returns its
# status (1). n3 keeps the state and reason the test gave it.
#
#   slurm-per-node-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46910
launcher=$source_dir/scripts/fleet/submit-per-node.sh

scontrol update NodeName=n3 State=DOWN Reason="taken out by the per-node test"
status=0
"$launcher" --wait --partition fleet --drain results -t 0.01 -j 1 >launcher.out 2>launcher.err || status=$?
cat launcher.out launcher.err
[ "$status" -eq 1 ] || { echo "FAILED: the launcher ended with $status, expected 1"; exit 1; }
grep -q '^n1: job [0-9]*$' launcher.out && grep -q '^n2: job [0-9]*$' launcher.out ||
    { echo "FAILED: n1 and n2 have no job each"; exit 1; }
grep -q '^n3: job' launcher.out && { echo "FAILED: the DOWN node got a job"; exit 1; }
grep -q '^submit-per-node: n3: no job (down' launcher.err || { echo "FAILED: n3 is not named"; exit 1; }

gather=$(sed -n 's/^gathering job \([0-9]*\): .*/\1/p' launcher.out)
output=$(sed -n 's/^gathering job [0-9]*: //p' launcher.out)
[ "$output" = "$(echo "$work"/results/slurm-out.*/morvanic-fleet-"$gather".out)" ] ||
    { echo "FAILED: the gathering job's output is not in the submission's folder: $output"; exit 1; }
cat "$output"
last=$(tail -n 1 "$output")
[[ "$last" == "benchmark-nodes: FAILED: 1 of 3 nodes: n3 (not run: down"*" at submission)" ]] ||
    { echo "FAILED: the gathering job's last line: $last"; exit 1; }
# The gathering job started only once both node jobs had ended (Slurm's completion log).
node_jobs=$(sed -n 's/^n[12]: job \([0-9]*\)$/\1/p' launcher.out | tr '\n' ' ')
python3 - "$MORVANIC_CLUSTER_DIR/log/jobcomp.log" "$gather" $node_jobs <<'PY'
import re, sys
log, gather, node_jobs = sys.argv[1], sys.argv[2], sys.argv[3:]
jobs = {}
for line in open(log):
    fields = dict(re.findall(r"(\w+)=(\S*)", line))
    jobs[fields.get("JobId")] = fields
for job in node_jobs:
    assert jobs[gather]["StartTime"] >= jobs[job]["EndTime"], (jobs[gather], jobs[job])
PY
shopt -s nullglob
files=(results/*.json)
python3 "$source_dir/tests/fleet/check-results.py" "$schema" "${files[@]}" --nodes n1,n2
python3 - "results/job-$gather/verdict.json" <<'PY'
import json, sys
machines = json.load(open(sys.argv[1]))["machines"]
assert sorted(m["node"] for m in machines) == ["n1", "n2"], machines
PY
# The node that was down at submission keeps the administrator's state and reason.
sinfo -h -N -n n3 -o '%T %E' | tee n3.txt
grep -q '^down.* taken out by the per-node test$' n3.txt || { echo "FAILED: n3's state or reason changed"; exit 1; }
[ "$(sinfo -h -N -n n1,n2 -t idle -o %N | sort -u | wc -l)" -eq 2 ] || { echo "FAILED: n1 or n2 is not idle"; exit 1; }
echo "per-node test passed"
