#!/usr/bin/env bash
# The batch job's judgement before it drains, on the real local cluster:
#   a fleet shift: every node's earlier result is raised (n1 and n2 by 1.6, n3 by 10), so all
#      three are below --fail-below-previous together; n1 and n2 moved with their group and
#      are not drained (verdict fleet-shift, named in one line at the top), n3 fell further
#      than its group and is drained;
#   an unusable file: n2's run cuts its results file short, n3's run fails; the job fails
#      naming n2's file as unusable, and since two nodes would be drained, more than the
#      default --max-drain of 1 of 3 nodes, it drains none and says why; with --max-drain 2
#      the same job drains both, n2 for its unusable file;
#   a node whose run takes long: the job names every few seconds (MORVANIC_WAIT_REPORT) the
#      nodes it still waits for, n2 last;
#   a node set DOWN and resumed right before submit-per-node.sh: it is waited for and runs.
#
#   slurm-drain-judgement-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46970

fail() {
    echo "FAILED: $*"
    exit 1
}

echo "== a fleet shift: the group moved together, only the node that fell further is drained"
# Each node's earlier result: a real run under its label a month earlier, its scores raised.
mkdir previous
for node in n1 n2 n3; do
    "$program" -t 0.01 -j 1 --no-progress --label "$node" -o "earlier-$node" \
        --export-json "earlier-$node.json" >/dev/null 2>&1
    factor=$([ "$node" = n3 ] && echo 10 || echo 1.6)
    python3 "$source_dir/tests/fleet/scaled-results.py" "earlier-$node.json" "previous/$node.json" \
        "$factor" 2026-01-01T00:00:00Z
done
status=0
sbatch --nodes=3 --wait --output=shift.out "$sbatch_script" --previous previous \
    --fail-below-previous 0.9 --drain shift -t 0.01 -j 1 || status=$?
cat shift.out
[ "$status" -eq 1 ] || fail "the job ended with $status, expected 1"
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' shift.out | head -n 1)
grep -Eq "^morvanic-benchmark: Fleet shift in .*: 3 of 3 machines moved together against their earlier results, median ratio 0\.[0-9]+ \(0\.[0-9]+-0\.[0-9]+\): a change of the fleet" shift.out ||
    fail "the job's output does not name the fleet shift"
head -n 3 "shift/job-$job/fleet-report.txt" | grep -q "^Fleet shift in " ||
    fail "the text report does not name the shift at its top"
python3 - "shift/job-$job/verdict.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
verdicts = {m["node"]: m["verdict"] for m in document["machines"]}
assert verdicts == {"n1": "fleet-shift", "n2": "fleet-shift", "n3": "below-previous"}, verdicts
assert [s["moved"] for s in document["shifts"]] == [3], document["shifts"]
PY
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^n3 drained morvanic-benchmark job $job: ratio 0\.[0-9]+ to its previous result below 0\.9$" sinfo.txt ||
    fail "n3, below its group's shift, is not drained"
grep -Eq "^n1 idle " sinfo.txt && grep -Eq "^n2 idle " sinfo.txt ||
    fail "a node that moved with the fleet was drained"
grep -q "drained n1\|drained n2" shift.out && fail "the job says it drained a node of the shift"
scontrol update NodeName=n3 State=RESUME

cat >planted.sh <<SCRIPT
#!/bin/sh
# n2 cuts its results file short after the run, n3's run fails without one.
case "\$SLURMD_NODENAME" in
n3) exit 1 ;;
n2)
    output=\$("$program" "\$@" 2>&1)
    status=\$?
    printf '%s\n' "\$output"
    file=\$(printf '%s\n' "\$output" | sed -n 's/^Results file: //p' | tail -n 1)
    [ -z "\$file" ] || truncate -s 200 "\$file"
    exit \$status
    ;;
esac
exec "$program" "\$@"
SCRIPT
chmod +x planted.sh

echo "== an unusable file fails the job; two nodes to drain are more than the default bound"
status=0
MORVANIC_BENCHMARK=$work/planted.sh sbatch --nodes=3 --wait --output=bound.out "$sbatch_script" \
    --drain bound -t 0.01 -j 1 || status=$?
cat bound.out
[ "$status" -eq 1 ] || fail "the job ended with $status, expected 1"
last=$(tail -n 1 bound.out)
[[ "$last" == "benchmark-nodes: FAILED: 2 of 3 nodes: n2 (unusable: results file cannot be read: "*"); n3 (no results file: exit status 1, see "* ]] ||
    fail "the last line does not name n2's unusable file and n3: $last"
grep -q "^benchmark-nodes: NOT DRAINED: 2 nodes would be drained (n2, n3), more than 1 (the default, 10 % of the job's 3 nodes and at least 1)" bound.out ||
    fail "the job does not say why it drained none"
[ "$(sinfo -h -N -n n1,n2,n3 -t idle -o %N | sort -u | wc -l)" -eq 3 ] ||
    { sinfo -N -o '%N %T %E'; fail "a node was drained beyond --max-drain"; }

echo "== --max-drain 2: both are drained, n2 for its unusable file"
status=0
MORVANIC_BENCHMARK=$work/planted.sh sbatch --nodes=3 --wait --output=drained.out "$sbatch_script" \
    --drain --max-drain 2 drained -t 0.01 -j 1 || status=$?
cat drained.out
[ "$status" -eq 1 ] || fail "the job ended with $status, expected 1"
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' drained.out | head -n 1)
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^n2 drained morvanic-benchmark job $job: results file unusable: " sinfo.txt ||
    fail "n2 is not drained for its unusable file"
grep -Eq "^n3 drained morvanic-benchmark job $job: no results file$" sinfo.txt ||
    fail "n3 is not drained"
grep -Eq "^n1 idle " sinfo.txt || fail "n1 is not idle"
scontrol update NodeName=n2,n3 State=RESUME

echo "== a node that takes long: the job names the nodes it still waits for"
cat >held.sh <<SCRIPT
#!/bin/sh
[ "\$SLURMD_NODENAME" != n2 ] || sleep 20
exec "$program" "\$@"
SCRIPT
chmod +x held.sh
status=0
MORVANIC_WAIT_REPORT=4 MORVANIC_BENCHMARK=$work/held.sh sbatch --nodes=3 --wait --output=held.out \
    "$sbatch_script" held -t 0.01 -j 1 || status=$?
cat held.out
[ "$status" -eq 0 ] || fail "the job ended with $status, expected 0"
grep -Eq "^benchmark-nodes: still waiting after [0-9]+ s for [0-9] node\(s\): (.* )?n2( |$)" held.out ||
    fail "the job does not name n2 while it waits for it"
[[ "$(grep '^benchmark-nodes: still waiting' held.out | tail -n 1)" == *"for 1 node(s): n2" ]] ||
    fail "the last waiting line does not name n2 alone"

echo "== a node resumed a moment ago is waited for, not failed as not run"
scontrol update NodeName=n2 State=DOWN Reason="down for the resume test"
scontrol update NodeName=n2 State=RESUME
sinfo -N -o '%N %T' | tee resumed.txt
status=0
MORVANIC_RESPOND_WAIT=60 "$source_dir/scripts/fleet/submit-per-node.sh" --wait --nodelist n1,n2,n3 \
    resumed -t 0.01 -j 1 >resumed.out 2>resumed.err || status=$?
cat resumed.out resumed.err
[ "$status" -eq 0 ] || fail "the launcher ended with $status, expected 0"
grep -q '^n2: job [0-9]*$' resumed.out || fail "the resumed n2 got no job"
echo "drain judgement test passed"
