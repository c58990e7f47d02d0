#!/usr/bin/env bash
# Runs a command while two busy processes per logical processor compete with it for the
# processors, as other programs on a busy machine would, then stops exactly the processes it
# started (by their recorded ids), whether the command passed or failed. The exit status is
# the command's.
#
#   scripts/with-busy-processors.sh ctest --test-dir build -R '^EndToEnd\.'
#   scripts/with-busy-processors.sh --per-processor 4 <command> ...   (four each instead)
set -euo pipefail
per_processor=2
if [ "${1:-}" = --per-processor ]; then
    [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "$0: --per-processor needs a whole number above 0" >&2; exit 2; }
    per_processor=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--per-processor <n>] <command> [arguments...]" >&2
    exit 2
fi
count=$((per_processor * $(nproc)))
busy_pids=()

stop_busy_processes() {
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${busy_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    echo "with-busy-processors: stopped ${#busy_pids[@]} busy processes" >&2
}
trap stop_busy_processes EXIT

for ((i = 0; i < count; ++i)); do
    # A subshell that spins without a system call; $! is its own process id.
    (while :; do :; done) &
    busy_pids+=("$!")
done
echo "with-busy-processors: started ${#busy_pids[@]} busy processes: ${busy_pids[*]}" >&2

status=0
"$@" || status=$?
exit "$status"
