#!/usr/bin/env bash
# --drain on the real local cluster, each group judged by its entry of a reference file: a
# first job of all three nodes writes it (--write-reference, the group's median, tolerance
# 0.9: runs on one shared machine differ by a factor of three from job to job). Then n3's run
# fails and n2's results file is planted a hundredth as fast as its run was:
# two nodes deliver, a group too small for a median of its own, so the reference file's entry
# judges them. The job must fail naming n2 (below its reference entry, with its ratio) and n3
# (no results file), and with --max-drain 2 drain exactly those two with reasons naming the
# benchmark, ratio, threshold and job, as sinfo shows, while n1 stays idle; the test then
# resumes them. A command refused on every node drains nothing.
#
#   slurm-drain-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46890

echo "== the reference: a first job of all three nodes"
status=0
sbatch --nodes=3 --wait --output=first.out "$sbatch_script" first -t 0.01 -j 1 || status=$?
cat first.out
[ "$status" -eq 0 ] || { echo "FAILED: the first job ended with $status, expected 0"; exit 1; }
"$program" --report first/*.json -o first-report --fail-below 0.1 \
    --write-reference reference.json >/dev/null
python3 - reference.json <<'PY'
import json, sys
groups = json.load(open(sys.argv[1]))["groups"]
assert len(groups) == 1 and groups[0]["machines"] == 3 and groups[0]["tolerance"] == 0.9, groups
PY

cat >failing-on-n3.sh <<SCRIPT
#!/bin/sh
# n3's run fails; n2's results file says it ran a hundredth as fast as it did.
case "\$SLURMD_NODENAME" in
n3) exec "$program" --export-json "$work/missing/r.json" "\$@" ;;
n2)
    output=\$("$program" "\$@" 2>&1)
    status=\$?
    printf '%s\n' "\$output"
    file=\$(printf '%s\n' "\$output" | sed -n 's/^Results file: //p' | tail -n 1)
    [ -z "\$file" ] || python3 "$work/a-hundredth.py" "\$file"
    exit \$status
    ;;
esac
exec "$program" "\$@"
SCRIPT
chmod +x failing-on-n3.sh
cat >a-hundredth.py <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
for key in ("overall_result", "optimized_score"):
    if document.get(key):
        document[key] /= 100
for job in document["jobs"]:
    job["score"] /= 100
for variant in document.get("variants", {}).values():
    if variant.get("score"):
        variant["score"] /= 100
json.dump(document, open(sys.argv[1], "w"))
PY

echo "== --drain: the node below its reference entry and the failed one are drained"
status=0
MORVANIC_BENCHMARK=$work/failing-on-n3.sh sbatch --nodes=3 --wait --output=drain.out \
    "$sbatch_script" --reference reference.json --drain --max-drain 2 results -t 0.01 -j 1 ||
    status=$?
cat drain.out
[ "$status" -eq 1 ] || { echo "FAILED: the job ended with $status, expected 1"; exit 1; }
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' drain.out | head -n 1)
python3 - "results/job-$job/verdict.json" <<'PY'
import json, sys
machines = {m["node"]: m for m in json.load(open(sys.argv[1]))["machines"]}
assert machines["n2"]["verdict"] == "below" and machines["n2"]["reference"] == "reference", machines
assert machines["n1"]["verdict"] == "pass", machines
PY
last=$(tail -n 1 drain.out)
[[ "$last" =~ ^"benchmark-nodes: FAILED: 2 of 3 nodes: n2 (below: ratio 0."[0-9]+" to its reference entry, threshold 0.1; ".*"); n3 (no results file: exit status 1, see " ]] ||
    { echo "FAILED: the last line does not name n2 and n3: $last"; exit 1; }
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^n2 drained morvanic-benchmark job $job: ratio 0\.[0-9]+ to its reference entry below 0\.1$" sinfo.txt ||
    { echo "FAILED: n2 is not drained with its reason"; exit 1; }
grep -Eq "^n3 drained morvanic-benchmark job $job: no results file$" sinfo.txt ||
    { echo "FAILED: n3 is not drained with its reason"; exit 1; }
grep -Eq "^n1 idle " sinfo.txt || { echo "FAILED: n1 is not idle"; exit 1; }
# Resumed, as docs/fleet.md says, and back in service.
scontrol update NodeName=n2,n3 State=RESUME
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
