#!/usr/bin/env bash
# The Ansible path: benchmark-hosts.yml on an inventory of two hosts that are both this machine
# (ansible_connection=local) must fetch two results files, valid against the schema, into one
# directory, labelled by inventory name, and draw their fleet report and verdict once. The
# program is off PATH and named only by the inventory (a group variable, and a host variable
# for host-b that wins over it); the controller's report uses it too; a relative results_dir
# lands where ansible-playbook runs. A host whose run fails, whose program cannot be started or
# whose run reaches time_limit makes the playbook fail with the reason.
#
#   ansible-fleet-test.sh <morvanic-benchmark> <source directory>
#
# Exit status 77 (skipped, reason on standard output) when ansible-core is not installed,
# unless CI=true, where that is a failure.
set -euo pipefail
program=$(realpath "$1")
source_dir=$(realpath "$2")

source "$source_dir/tests/fleet/skip-without-tools.sh"
command -v ansible-playbook >/dev/null || skip "ansible-playbook (ansible-core) is not installed"
python3 -c 'import jsonschema' 2>/dev/null || skip "python3-jsonschema is not installed"

work=$(mktemp -d /tmp/morvanic-ansible-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
export ANSIBLE_LOCAL_TEMP=$work/ansible-local ANSIBLE_REMOTE_TEMP=$work/ansible-remote
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
# host-b's own program: the real one, leaving a mark that it ran.
cat >"$work/host-b-program" <<WRAPPER
#!/bin/sh
touch "$work/host-b-program-ran"
exec "$program" "\$@"
WRAPPER
chmod +x "$work/host-b-program"
cat >"$work/hosts.ini" <<INVENTORY
[bench]
host-a ansible_connection=local ansible_python_interpreter=$(command -v python3)
host-b ansible_connection=local ansible_python_interpreter=$(command -v python3) benchmark_program=$work/host-b-program
[bench:vars]
benchmark_program=$program
INVENTORY
# The playbook's folder is the source tree's: nothing may land there.
[ ! -e "$source_dir/scripts/fleet/results" ] || { echo "FAILED: $source_dir/scripts/fleet/results exists before the test"; exit 1; }
mkdir "$work/cwd"

echo "== two hosts, two results files"
# A link planted where logs went before: the play writes only into a folder it makes new.
mkdir -p "$work/cwd/results/logs"
echo precious >"$work/victim.txt"
ln -s "$work/victim.txt" "$work/cwd/results/logs/host-a.log"
(cd "$work/cwd" && ansible-playbook -i "$work/hosts.ini" "$source_dir/scripts/fleet/benchmark-hosts.yml" \
    -e results_dir=results -e '{"benchmark_args": ["-t", "0.01", "-j", "1"]}') | tee "$work/play.out"
[ ! -e "$source_dir/scripts/fleet/results" ] || { echo "FAILED: results_dir=results was taken from the playbook's folder"; exit 1; }
[ -e "$work/host-b-program-ran" ] || { echo "FAILED: host-b's own benchmark_program did not run"; exit 1; }
mv "$work/cwd/results" "$work/results"
shopt -s nullglob
files=("$work"/results/*.json)
[ ${#files[@]} -eq 2 ] || { echo "FAILED: ${#files[@]} results files, expected 2"; exit 1; }
python3 "$source_dir/tests/fleet/check-results.py" "$source_dir/docs/results-json.schema.json" \
    "${files[@]}"
[ "$(cat "$work/victim.txt")" = precious ] || { echo "FAILED: the play wrote through a planted link"; exit 1; }
plays=("$work"/results/play-*)
[ ${#plays[@]} -eq 1 ] && [ -d "${plays[0]}" ] && [ ! -L "${plays[0]}" ] || { echo "FAILED: no folder of the play"; exit 1; }
play=${plays[0]}
grep -q "this play: $work/cwd/results/${play##*/}\"" "$work/play.out" || { echo "FAILED: the play does not name its folder"; exit 1; }
for host in host-a host-b; do
    grep -q "^OVERALL RESULT" "$play/logs/$host.log" || { echo "FAILED: no log of $host"; exit 1; }
    grep -q "^$host " "$play/fleet-report/fleet-report.txt" || { echo "FAILED: no report row of $host"; exit 1; }
done
# Each results file is a new entry of the directory: the file fetched into the play's folder.
for file in "${files[@]}"; do
    [ "$file" -ef "$play/${file##*/}" ] && [ ! -L "$file" ] || { echo "FAILED: $file is not the fetched file"; exit 1; }
done
# Both hosts are this machine: only their labels tell them apart, in the files and the verdict.
python3 - "$play/fleet-report/verdict.json" "${files[@]}" <<'PY'
import json, sys
labels = sorted(json.load(open(f))["run"]["label"] for f in sys.argv[2:])
assert labels == ["host-a", "host-b"], labels
machines = json.load(open(sys.argv[1]))["machines"]
found = sorted((m["label"], m["verdict"]) for m in machines)
assert found == [("host-a", "pass"), ("host-b", "pass")], found
PY
[ "$(grep -c 'Draw the fleet report' "$work/play.out")" -eq 1 ] || { echo "FAILED: the report task ran other than once"; exit 1; }

# Each way to fail: the play fails, every host's log and the play name the reason, and no
# results file or fleet report is left.
fails() {
    local name=$1 reason=$2
    shift 2
    echo "== $name"
    local status=0
    ansible-playbook -i "$work/hosts.ini" "$source_dir/scripts/fleet/benchmark-hosts.yml" \
        -e results_dir="$work/$name" "$@" >"$work/$name.out" 2>&1 || status=$?
    cat "$work/$name.out"
    [ "$status" -ne 0 ] || { echo "FAILED: $name: the playbook succeeded"; exit 1; }
    [ "$(grep -c "$reason" "$work/$name.out")" -ge 2 ] || { echo "FAILED: $name: \"$reason\" not given for both hosts"; exit 1; }
    for host in host-a host-b; do
        grep -q "$reason" "$work/$name"/play-*/logs/"$host.log" || { echo "FAILED: $name: no reason in the log of $host"; exit 1; }
    done
    files=("$work/$name"/*.json)
    [ ${#files[@]} -eq 0 ] || { echo "FAILED: $name: results files from failed runs"; exit 1; }
    reports=("$work/$name"/play-*/fleet-report/fleet-report.txt)
    [ ${#reports[@]} -eq 0 ] || { echo "FAILED: $name: a fleet report of no files"; exit 1; }
}
fails refused 'the benchmark exited with 2: morvanic-benchmark: option -j' \
    -e '{"benchmark_args": ["-j", "-5"]}'
fails missing 'the benchmark could not be started: .*No such file or directory' \
    -e benchmark_program="$work/no-such-program"
# Two jobs of 72 runs of 50 ms each cannot end within 0.3 s.
fails time-limit 'the benchmark exited with 3: morvanic-benchmark: the run stopped at its time limit' \
    -e time_limit=0.3 -e '{"benchmark_args": ["-t", "0.05", "--mode", "full", "-j", "1"]}'
echo "ansible test passed"
