#!/usr/bin/env bash
# --drain on the real local cluster: n3's run fails, n1 and n2 deliver. Their reference is the
# median of the two, their mean, so with --fail-below 1 exactly the slower of them is below
# (which one, the verdict file says; two real runs never score exactly alike). The job must
# fail naming that node (below, with its ratio) and n3 (no results file), and drain exactly
# those two with reasons naming the benchmark, ratio, threshold and job, as sinfo shows, while
# the faster node stays idle; the test then resumes them. A command refused on every node
# drains nothing.
#
#   slurm-drain-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46890

cat >failing-on-n3.sh <<SCRIPT
#!/bin/sh
if [ "\$SLURMD_NODENAME" = n3 ]; then exec "$program" --export-json "$work/missing/r.json" "\$@"; fi
exec "$program" "\$@"
SCRIPT
chmod +x failing-on-n3.sh

echo "== --drain: the node below and the failed one are drained"
status=0
MORVANIC_BENCHMARK=$work/failing-on-n3.sh sbatch --nodes=3 --wait --output=drain.out \
    "$sbatch_script" --fail-below 1 --drain --max-drain 2 results -t 0.01 -j 1 || status=$?
cat drain.out
[ "$status" -eq 1 ] || { echo "FAILED: the job ended with $status, expected 1"; exit 1; }
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' drain.out | head -n 1)
read -r slow fast < <(python3 - "results/job-$job/verdict.json" <<'PY'
import json, sys
machines = json.load(open(sys.argv[1]))["machines"]
below = [m["node"] for m in machines if m["verdict"] == "below" and m["fails"]]
passed = [m["node"] for m in machines if m["verdict"] == "pass" and not m["fails"]]
assert len(below) == 1 and len(passed) == 1, machines
print(below[0], passed[0])
PY
)
echo "below: $slow, passed: $fast"
last=$(tail -n 1 drain.out)
[[ "$last" =~ ^"benchmark-nodes: FAILED: 2 of 3 nodes: $slow (below: ratio 0."[0-9]+" to the fleet median, threshold 1"[^\)]*"); n3 (no results file: exit status 1, see " ]] ||
    { echo "FAILED: the last line does not name $slow and n3: $last"; exit 1; }
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^$slow drained morvanic-benchmark job $job: ratio 0\.[0-9]+ to the fleet median below 1$" sinfo.txt ||
    { echo "FAILED: $slow is not drained with its reason"; exit 1; }
grep -Eq "^n3 drained morvanic-benchmark job $job: no results file$" sinfo.txt ||
    { echo "FAILED: n3 is not drained with its reason"; exit 1; }
grep -Eq "^$fast idle " sinfo.txt || { echo "FAILED: $fast is not idle"; exit 1; }
# Resumed, as docs/fleet.md says, and back in service.
scontrol update NodeName="$slow,n3" State=RESUME
[ "$(sinfo -h -N -n n1,n2,n3 -t idle -o %N | sort -u | wc -l)" -eq 3 ] ||
    { sinfo -N; echo "FAILED: the nodes did not return to service"; exit 1; }

echo "== --drain with an option every node refuses: nothing is drained"
status=0
sbatch --nodes=3 --wait --output=refused.out "$sbatch_script" --fail-below 1 --drain refused \
    -t 0.01 -j -5 || status=$?
cat refused.out
[ "$status" -eq 1 ] || { echo "FAILED: the job ended with $status, expected 1"; exit 1; }
tail -n 1 refused.out | grep -q '^benchmark-nodes: FAILED: 3 of 3 nodes: n1 (no results file: exit status 2, an option refused'
if grep -q drained refused.out || [ "$(sinfo -h -N -t idle -o %N | sort -u | wc -l)" -ne 3 ]; then
    sinfo -N -o '%N %T %E'
    echo "FAILED: a node was drained for an option the program refused"
    exit 1
fi
echo "drain test passed"
