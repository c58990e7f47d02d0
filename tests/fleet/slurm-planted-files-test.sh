#!/usr/bin/env bash
# Files planted in a shared results directory, on the real local cluster, must not turn the
# batch job against a healthy node:
#  - a folder planted at the next job's name (another user's, holding a link to a victim file
#    and a forged status): the job refuses it (exit 2) before any node runs, writes nothing
#    through the link, and drains nothing;
#  - earlier results (--previous) with control characters in a text and without a score: the
#    job's FAILED line shows the text escaped as the program's standard error does, the file
#    without a score is named and left out, and nothing is drained;
#  - a folder planted at a per-node job's name (submit-per-node.sh): that job refuses it, and
#    the gathering job names the node without reading the forged status and without draining.
#
#   slurm-planted-files-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped) without Slurm, munge, root or the user nobody, unless CI=true.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/cluster-test-setup.sh" "$1" "$2" 46930
id nobody >/dev/null 2>&1 || skip "no user nobody to plant files as"
launcher=$source_dir/scripts/fleet/submit-per-node.sh

# The id the next job will get: Slurm numbers jobs one after another.
next_job_id() {
    local id
    id=$(sbatch --parsable --hold --job-name=id-probe --output=/dev/null --wrap=true)
    scancel "${id%%;*}"
    echo $((${id%%;*} + 1))
}
# A folder at <path> as another user would plant it, with a link to the victim at <node>.log
# and a status that says the node's run failed.
plant() {
    install -d -o nobody -m 0777 "$1"
    ln -s "$work/victim.txt" "$1/$2.log"
    printf 'status=1\nresults_file=\n' >"$1/$2.status"
    chown -h nobody "$1/$2.log" "$1/$2.status"
}
nothing_drained() {
    if grep -q "^benchmark-nodes: drained" "$1" || [ "$(sinfo -h -N -t idle -o %N | sort -u | wc -l)" -ne 3 ]; then
        sinfo -N -o '%N %T %E'
        echo "FAILED: a node was drained ($1)"
        exit 1
    fi
}
echo "precious" >victim.txt
mkdir -m 0755 results

echo "== a folder planted at the next job's name is refused; nothing runs, nothing is drained"
job=$(next_job_id)
plant "results/job-$job" n2
status=0
sbatch --nodes=3 --wait --output=planted.out "$sbatch_script" --fail-below 0.5 --drain results \
    -t 0.01 -j 1 >submitted.txt || status=$?
cat submitted.txt planted.out
grep -q "^Submitted batch job $job$" submitted.txt || { echo "FAILED: the job is not job $job"; exit 1; }
[ "$status" -eq 2 ] || { echo "FAILED: the job ended with $status, expected 2"; exit 1; }
grep -q "^benchmark-nodes: ERROR: the job's folder cannot be made new, so no node runs and none is drained: .*results/job-$job.*File exists" planted.out ||
    { echo "FAILED: the refusal does not name the folder"; exit 1; }
[ "$(cat victim.txt)" = precious ] || { echo "FAILED: the job wrote through the planted link"; exit 1; }
[ -z "$(find results -maxdepth 1 -name '*.json')" ] || { echo "FAILED: a node ran"; exit 1; }
nothing_drained planted.out

echo "== earlier results: a text with controls is shown escaped, one without a score left out"
sbatch --nodes=3 --wait --output=first.out "$sbatch_script" earlier -t 0.01 -j 1 >/dev/null
mkdir previous
python3 - previous earlier/*.json <<'PY'
import json, os, sys
for name in sys.argv[2:]:
    document = json.load(open(name, encoding="utf-8"))
    node = document["run"]["label"]
    document["run"]["start_time"] = "2026-01-01T00:00:00Z"
    if node == "n1":
        document["program"]["version"] += "\u001b]0;owned\u0007"
    elif node == "n2":
        for job in document["jobs"]:
            job["score"] = 0.0
    else:
        continue
    with open(os.path.join(sys.argv[1], node + ".json"), "w", encoding="utf-8") as out:
        json.dump(document, out)
PY
status=0
sbatch --nodes=3 --wait --output=previous.out "$sbatch_script" --fail-below-previous 0.5 \
    --previous previous --drain results -t 0.01 -j 1 || status=$?
cat -v previous.out
[ "$status" -eq 1 ] || { echo "FAILED: the job ended with $status, expected 1"; exit 1; }
if grep -q $'[\x07\x1b]' previous.out; then
    echo "FAILED: a control character from a file reached the job's output"
    exit 1
fi
last=$(tail -n 1 previous.out)
[[ "$last" == "benchmark-nodes: FAILED: 1 of 3 nodes: n1 (not-comparable: "*'\u001b]0;owned\u0007'*")" ]] ||
    { echo "FAILED: the last line does not name n1 with the text escaped: $last"; exit 1; }
grep -q "^morvanic-benchmark: warning: left out \".*/previous/n2.json\": an earlier result whose Manual score is 0.000, nothing to compare with$" previous.out ||
    { echo "FAILED: the earlier result without a score is not named"; exit 1; }
nothing_drained previous.out

echo "== a folder planted at a per-node job's name: that node is named, never judged by it"
job=$(next_job_id)
mkdir -m 0755 per-node
plant "per-node/job-$job" n1
status=0
"$launcher" --wait --nodelist n1,n2 --fail-below 0.5 --drain per-node -t 0.01 -j 1 \
    >launcher.out 2>launcher.err || status=$?
cat launcher.out launcher.err
grep -q "^n1: job $job$" launcher.out || { echo "FAILED: n1's job is not job $job"; exit 1; }
output=$(sed -n 's/^gathering job [0-9]*: //p' launcher.out)
[[ "$output" == "$work/per-node/slurm-out."*/morvanic-fleet-*.out ]] ||
    { echo "FAILED: the gathering job's output is not in a folder of the submission: $output"; exit 1; }
cat "$output"
[ "$status" -eq 1 ] || { echo "FAILED: the launcher ended with $status, expected 1"; exit 1; }
# n2, alone in the report, is too small to judge and named so, not passed.
[[ "$(tail -n 1 "$output")" == "benchmark-nodes: FAILED: 1 of 2 nodes: n1 (no results file: $work/per-node/job-$job is not a folder this user's job made; not judged); too small to judge (a group of fewer than 3 without a --baseline or --reference entry): n2" ]] ||
    { echo "FAILED: the gathering job's last line"; exit 1; }
[ "$(cat victim.txt)" = precious ] || { echo "FAILED: the node job wrote through the planted link"; exit 1; }
nothing_drained "$output"
echo "planted files test passed"
