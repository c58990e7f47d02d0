#!/usr/bin/env bash
# The monthly check on the real local cluster: the batch job with a folder of earlier results
# per month, --fail-below-history and --drain.
#   n1's six earlier months were five times as fast as its run today, but its newest one was
#      as fast: --fail-below-previous 0.3 lets it pass, --fail-below-history 0.7 drains it as
#      below its usual score;
#   n2 has two earlier months, too few for a usual score: short history, never drained.
#
#   slurm-history-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge or root, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 47010

fail() {
    echo "FAILED: $*"
    exit 1
}

# Real runs under each node's label, planted a month apart with their scores scaled.
months=()
for node in n1 n2; do
    "$program" -t 0.01 -j 3 --no-progress --label "$node" -o "earlier-$node" \
        --export-json "earlier-$node.json" >/dev/null 2>&1
done
for month in 1 2 3 4 5 6; do
    mkdir "month-$month"
    months+=(--previous "month-$month")
done
# plant <node> <month> <factor>: the node's run as it was <month> months ago (the 15th).
plant() {
    python3 "$source_dir/tests/fleet/scaled-results.py" "earlier-$1.json" "month-$2/$1.json" "$3" \
        "2026-$(printf %02d $((12 - $2)))-15T00:00:00Z"
}
for month in 1 2 3 4 5 6; do
    plant n1 "$month" "$([ "$month" = 1 ] && echo 1.0 || echo 5.0)"
done
plant n2 1 1.0
plant n2 2 1.0

echo "== one job: n1 below its usual score, n2 with a short history"
status=0
sbatch --nodes=2 --wait --output=job.out "$sbatch_script" "${months[@]}" \
    --fail-below-previous 0.3 --fail-below-history 0.7 --drain results -t 0.01 -j 3 || status=$?
cat job.out
[ "$status" -eq 1 ] || fail "the job ended with $status, expected 1"
job=$(sed -n 's|.*/job-\([0-9]*\)/.*|\1|p' job.out | head -n 1)
last=$(tail -n 1 job.out)
[[ "$last" == "benchmark-nodes: FAILED: 1 of 2 nodes: n1 (below-history: ratio 0."*" to its usual score, threshold 0.7; "*"of its usual "*"(median of 6 earlier results, 2026-06-15 to 2026-11-15), below 0.7"* ]] ||
    fail "the last line does not name n1 below its usual score: $last"
python3 - "results/job-$job/verdict.json" <<'PY'
import json, sys
machines = {m["label"]: m for m in json.load(open(sys.argv[1]))["machines"]}
n1, n2 = machines["n1"], machines["n2"]
assert n1["verdict"] == "below-history", n1["verdict"]
assert [p["comparable"] for p in n1["history"]] == [True] * 6, n1["history"]
assert n1["usual"]["results"] == 6 and n1["previous"]["ratio"] > 0.3, n1
assert n2["verdict"] == "short-history" and not n2["fails"], n2
assert n2["usual"]["short_history"] and n2["usual"]["results"] == 2, n2["usual"]
PY
sinfo -N -o '%N %T %E' | tee sinfo.txt
grep -Eq "^n1 drained morvanic-benchmark job $job: ratio 0\.[0-9]+ to its usual score below 0\.7$" sinfo.txt ||
    fail "n1 is not drained as below its usual score"
grep -Eq "^n2 idle " sinfo.txt || fail "n2 is not idle"
echo "history test passed"
