#!/usr/bin/env bash
# The metrics files where a site reads them: a real run's --metrics file in the textfile
# folder of a real Prometheus node exporter, fetched from its /metrics; promtool's check on
# every file the program writes (a run's, the fleet report's, and both with hostile labels).
#
#   node-exporter-test.sh <morvanic-benchmark> <port>
#
# The exporter listens on 127.0.0.1:<port>, a port of this test's own. Its process id is
# recorded and exactly that process is stopped. Exit status 77 (skipped) without the node
# exporter or promtool, unless CI=true.
set -euo pipefail
program=$(realpath "$1")
port=$2
source "$(dirname "$0")/../fleet/skip-without-tools.sh"
exporter=$(command -v prometheus-node-exporter || true)
command -v promtool >/dev/null || skip "promtool is not installed (Debian's prometheus package)"
[ -n "$exporter" ] || skip "prometheus-node-exporter is not installed"
command -v curl >/dev/null || skip "curl is not installed"

work=$(mktemp -d /tmp/morvanic-metrics-test.XXXXXX)
exporter_pid=""
cleanup() {
    if [ -n "$exporter_pid" ]; then
        kill "$exporter_pid" 2>/dev/null || true
        wait "$exporter_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/textfile"

fail() {
    echo "FAILED: $*"
    exit 1
}

# A short real run, and one with a label that tries to close its quotes and add a sample of its
# own (a label holds no control characters; a line end comes in through the fleet's files below).
hostile='n1"} 1 morvanic_benchmark_overall_result_flops{a="b"} 0 \'
"$program" -t 0.01 --mode full -j 1 --no-progress -o "$work/r" --export-json "$work/n1.json" \
    --label "n1" --metrics "$work/textfile/morvanic.prom" >/dev/null 2>"$work/run.err" ||
    fail "the run failed: $(cat "$work/run.err")"
"$program" -t 0 -j 1 --no-progress -o "$work/h" --export-json "$work/hostile.json" \
    --label "$hostile" --metrics "$work/hostile.prom" >/dev/null 2>/dev/null ||
    fail "the run with a hostile label failed"
# A results file of a machine whose host and processor names hold line ends, quotes and
# backslashes, as a planted file could.
python3 - "$work/n1.json" "$work/planted.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
document["run"].pop("label", None)
document["machine"]["host"] = 'h"}\nmorvanic_benchmark_fleet_machines{verdict="pass"} 99\n#'
document["machine"]["cpu"] = 'cpu\\"\n'
json.dump(document, open(sys.argv[2], "w"))
PY
"$program" --report "$work/n1.json" "$work/hostile.json" "$work/planted.json" -o "$work/fleet" \
    --metrics "$work/fleet.prom" >/dev/null 2>&1 || true
[ -s "$work/fleet.prom" ] || fail "the fleet report wrote no metrics file"

for file in "$work/textfile/morvanic.prom" "$work/hostile.prom" "$work/fleet.prom"; do
    promtool check metrics <"$file" >"$work/promtool.out" 2>&1 ||
        fail "promtool check metrics on $(basename "$file"): $(cat "$work/promtool.out")"
done
# One sample line per series: the hostile texts added none.
# (A Manual run has no overall result, so that family has no sample at all.)
[ "$(grep -c '^morvanic_benchmark_overall_result_flops' "$work/hostile.prom" || true)" = 0 ] ||
    fail "the hostile label added a sample"
[ "$(grep -c '^morvanic_benchmark_fleet_machines{verdict="pass"}' "$work/fleet.prom")" = 1 ] ||
    fail "the planted host name added a sample"
grep -q 'machine="h\\"}\\\\u000amorvanic' "$work/fleet.prom" ||
    fail "the planted host name is not in the fleet's metrics as an escaped label"
# The check itself must fail a broken file.
printf 'morvanic_benchmark_broken{label="a"b"} 1\n' >"$work/broken.prom"
if promtool check metrics <"$work/broken.prom" >/dev/null 2>&1; then
    fail "promtool passed a broken file"
fi

# The node exporter on a loopback port of its own, with only the textfile collector.
"$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$work/textfile" \
    >"$work/exporter.log" 2>&1 &
exporter_pid=$!
scraped=""
for _ in $(seq 1 100); do
    if scraped=$(curl -sf "http://127.0.0.1:$port/metrics"); then
        break
    fi
    kill -0 "$exporter_pid" 2>/dev/null || fail "the node exporter ended: $(cat "$work/exporter.log")"
    sleep 0.1
done
[ -n "$scraped" ] || fail "the node exporter did not answer on port $port"
expected=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["overall_result"] * 1e6)' \
    "$work/n1.json")
line=$(grep '^morvanic_benchmark_overall_result_flops ' <<<"$scraped" || true)
[ -n "$line" ] || fail "the scrape holds no overall result; textfile errors: $(grep -i textfile <<<"$scraped" | head -5)"
python3 - "$line" "$expected" <<'PY' || fail "the scraped score is not the run's: $line, expected $expected"
import sys
value = float(sys.argv[1].split()[-1])
expected = float(sys.argv[2])
sys.exit(0 if abs(value - expected) <= 1e-9 * expected else 1)
PY
grep -q '^morvanic_benchmark_info{.*label="n1"' <<<"$scraped" || fail "the scrape holds no info sample"
grep -q '^node_textfile_scrape_error 0' <<<"$scraped" || fail "the textfile collector reported an error"
echo "metrics test passed: the node exporter served the run's score ($line)"
