#!/usr/bin/env bash
# --drain on the real local cluster: n2 runs the real program held back (stopped five
# sixths of the time), n3's run fails, n1 runs freely. With --fail-below 0.6 --drain the job
# must fail naming n2 (below, with its ratio) and n3 (no results file), and drain exactly those
# two with reasons naming the benchmark, ratio, threshold and job, as sinfo shows; the test
# then resumes them. A command refused on every node drains nothing.
#
#   slurm-drain-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46890

# n3 delivers nothing, so the reference is the mean of n1 and n2: held back to a sixth of its
# time, n2 comes to about 0.3 of it, n1 to about 1.7.
cat >uneven-nodes.sh <<SCRIPT
#!/bin/bash
case "\$SLURMD_NODENAME" in
n2)
    "$program" "\$@" &
    pid=\$!
    while kill -STOP \$pid 2>/dev/null; do sleep 0.2; kill -CONT \$pid 2>/dev/null; sleep 0.04; done
    wait \$pid
    ;;
n3) exec "$program" --export-json "$work/missing/r.json" "\$@" ;;
*) exec "$program" "\$@" ;;
esac
SCRIPT
chmod +x uneven-nodes.sh

echo "== --drain: the slow node and the failed one are drained"
status=0
MORVANIC_BENCHMARK=$work/uneven-nodes.sh sbatch --nodes=3 --wait --output=drain.out \
    "$sbatch_script" --fail-below 0.6 --drain results -t 0.01 -j 1 || status=$?
cat drain.out
[ "$status" -eq 1 ] || { echo "FAILED: the job ended with $status, expected 1"; exit 1; }
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' drain.out | head -n 1)
last=$(tail -n 1 drain.out)
[[ "$last" =~ ^"benchmark-nodes: FAILED: 2 of 3 nodes: n2 (below: ratio 0."[0-5][0-9]" to the fleet median, threshold 0.6".*"); n3 (no results file: exit status 1, see " ]] ||
    { echo "FAILED: the last line does not name n2 and n3: $last"; exit 1; }
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^n2 drained morvanic-benchmark job $job: ratio 0\.[0-5][0-9] to the fleet median below 0\.6$" sinfo.txt ||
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
sbatch --nodes=3 --wait --output=refused.out "$sbatch_script" --fail-below 0.6 --drain refused \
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
