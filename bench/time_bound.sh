#!/usr/bin/env bash
# A run's wall time against its planned time, on this machine as it is and beside 2 and 4
# busy processes per logical processor (scripts/with-busy-processors.sh): one quiet run of
# "-t <seconds> --mode full" per condition. Prints per condition the load average before the
# run, the planned time (72 kernel runs x the time per kernel of every job, from the results
# file), the wall time from start to exit, their ratio, the exit status and the warnings by
# kind. The README's bound for a run is 5 x its planned time plus a constant.
#
#   bench/time_bound.sh [program] [seconds per kernel]     (defaults build/morvanic-benchmark 0.05)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/morvanic-benchmark}")
seconds=${2:-0.05}
[ -x "$program" ] || { echo "usage: $0 [program] [seconds per kernel]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line for one run, made in the condition the caller arranged.
measure() {
    local condition=$1 load start end status=0
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    rm -f "$work/r.json"
    start=$(date +%s.%N)
    "$program" -t "$seconds" --mode full --no-progress -o "$work/r" --export-json "$work/r.json" \
        >/dev/null 2>"$work/err" || status=$?
    end=$(date +%s.%N)
    python3 - "$condition" "$load" "$start" "$end" "$status" "$work/r.json" <<'PY'
import collections, json, os, sys
condition, load, start, end, status, path = sys.argv[1:]
wall = float(end) - float(start)
planned, kinds = float("nan"), "no results file"
if os.path.exists(path):
    run = json.load(open(path, encoding="utf-8"))
    planned = sum(72 * job["time_per_kernel"] for job in run["jobs"])
    counts = collections.Counter(run["run"].get("warning_kinds", []))
    kinds = ", ".join(f"{kind} x{n}" for kind, n in sorted(counts.items())) or "none"
print(f"{condition:<28} load {load:<16} planned {planned:6.1f} s  wall {wall:6.1f} s  "
      f"ratio {wall / planned:5.2f}  status {status}  warnings: {kinds}")
PY
}

echo "# $(nproc) logical processors, $seconds s per kernel, --mode full; program $program"
measure "as it is"
for busy in 2 4; do
    "$here/../scripts/with-busy-processors.sh" --per-processor "$busy" \
        bash -c "$(declare -f measure); program='$program' seconds='$seconds' work='$work'; \
                 measure 'beside $busy busy per processor'" 2>&1 | grep -v '^with-busy-processors: '
done
