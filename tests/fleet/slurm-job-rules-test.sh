#!/usr/bin/env bash
# The batch job's rules on the real local cluster, each node planted with one case:
#   n1 runs as asked: the user's "-j 3" after the directory wins over the job's own -j (the
#      processors Slurm gave the job on the node, never 3 here);
#   n2 writes its results file and then exits 1: a node whose run failed fails the job,
#      whatever file it left;
#   n3 delivers, but --previous holds an earlier result of n3 ten times as fast: with
#      --fail-below-previous and --drain it is drained as below its own earlier result.
# Then the cluster is stopped while a job step still runs: munged, the daemons, the step
# daemon and the step's task must all be gone, found here by their own process ids.
#
#   slurm-job-rules-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46950

fail() {
    echo "FAILED: $*"
    exit 1
}

cat >planted.sh <<SCRIPT
#!/bin/sh
if [ "\$SLURMD_NODENAME" = n2 ]; then "$program" "\$@"; exit 1; fi
exec "$program" "\$@"
SCRIPT
chmod +x planted.sh

# n3's earlier result: a real run under its label, its scores ten times as high, a day earlier.
mkdir previous
"$program" -t 0.01 -j 3 --no-progress --label n3 -o earlier --export-json earlier.json >/dev/null 2>&1
python3 - earlier.json previous/n3.json <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
document["run"]["start_time"] = "2026-01-01T00:00:00Z"
for key in ("overall_result", "optimized_score"):
    if document.get(key):
        document[key] *= 10
for job in document["jobs"]:
    job["score"] *= 10
for variant in document.get("variants", {}).values():
    if variant.get("score"):
        variant["score"] *= 10
json.dump(document, open(sys.argv[2], "w"))
PY

echo "== one job: the user's -j, a node that fails after writing its file, a node below its past"
status=0
MORVANIC_BENCHMARK=$work/planted.sh sbatch --nodes=3 --wait --output=job.out "$sbatch_script" \
    --previous previous --fail-below-previous 0.9 --drain --max-drain 2 results -t 0.01 -j 3 || status=$?
cat job.out
[ "$status" -eq 1 ] || fail "the job ended with $status, expected 1"
# Every file the job's runs wrote ran with the user's -j 3, not the job's -j of the node's
# processors.
python3 - results/*.json <<'PY'
import json, sys
for name in sys.argv[1:]:
    setting = json.load(open(name))["run"]["core_setting"]
    assert setting == 3, f"{name}: -j {setting}, not the user's 3"
PY
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' job.out | head -n 1)
last=$(tail -n 1 job.out)
[[ "$last" == "benchmark-nodes: FAILED: 2 of 3 nodes: n2 (no results file: exit status 1, see "*"); n3 (below-previous: ratio 0."* ]] ||
    fail "the last line does not name n2 (exit status 1) and n3 (below its earlier result): $last"
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^n3 drained morvanic-benchmark job $job: ratio 0\.[0-9]+ to its previous result below 0\.9$" sinfo.txt ||
    fail "n3 is not drained as below its earlier result"
grep -Eq "^n2 drained morvanic-benchmark job $job: no results file$" sinfo.txt ||
    fail "n2 is not drained for its failed run"
grep -Eq "^n1 idle " sinfo.txt || fail "n1 is not idle"
scontrol update NodeName=n2,n3 State=RESUME

echo "== stop while a job step runs"
# The step's task clears its environment, as a task may: only its step daemon tells whose it is.
step=$(sbatch --parsable --nodes=1 --output=step.out --wrap "srun env -i sleep 600")
# The step daemon of step <job>.0 of this cluster, and its task.
step_daemon() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = slurmstepd ] || continue
        tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF "[$step.0]" || continue
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "SLURM_CONF=$SLURM_CONF" && echo "$pid"
    done
    return 0
}
task=""
for _ in $(seq 1 150); do
    stepd=$(step_daemon | head -n 1)
    [ -z "$stepd" ] || task=$(pgrep -P "$stepd" -x sleep || true)
    [ -z "$task" ] || break
    sleep 0.2
done
[ -n "$task" ] || fail "job $step's step did not start"
daemons=$(cat "$MORVANIC_CLUSTER_DIR"/pids/*.pid)
munged=$(cat "$MORVANIC_CLUSTER_DIR/pids/munged.pid")
"$cluster" stop
# Running: a process that has ended but not been reaped yet (a zombie, whose parent may be an
# init that never reaps) is gone for this test.
running() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}
left=()
for pid in $daemons $task $stepd; do
    if running "$pid"; then
        left+=("$pid ($(cat "/proc/$pid/comm" 2>/dev/null))")
    fi
done
[ ${#left[@]} -eq 0 ] || fail "still running after stop: ${left[*]} (munged was $munged, the step daemon $stepd, its task $task)"
echo "job rules test passed"
