#!/usr/bin/env bash
# Runs a command while two busy processes per logical processor compete with it for the
# processors, as other programs on a busy machine would, then stops exactly the processes it
# started (by their recorded ids), whether the command passed or failed. The exit status is
# the command's.
#
#   scripts/with-busy-processors.sh ctest --test-dir build -R '^EndToEnd\.'
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: $0 <command> [arguments...]" >&2
    exit 2
fi
count=$((2 * $(nproc)))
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
