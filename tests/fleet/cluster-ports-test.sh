#!/usr/bin/env bash
# local-cluster.sh start with one of its ports taken: it must refuse within seconds, name the
# busy port and the variable to change, and leave no daemon behind.
#
#   cluster-ports-test.sh <morvanic-benchmark> <source directory>   (the program is not run)
#
# Exit status 77 (skipped, reason on standard output) when Slurm, munge or ss is missing or
# the user is not root, unless CI=true, where that is a failure.
set -euo pipefail
source_dir=$(realpath "$2")
cluster=$source_dir/scripts/fleet/local-cluster.sh

source "$source_dir/tests/fleet/skip-without-tools.sh"
for tool in slurmctld slurmd sinfo munged ss python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ "$(id -u)" -eq 0 ] || skip "the local Slurm cluster needs root"

work=$(mktemp -d /tmp/morvanic-ports-test.XXXXXX)
export MORVANIC_CLUSTER_DIR=$work/cluster MORVANIC_CLUSTER_PORT=46870
listener=
finish() {
    status=$?
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    "$cluster" stop >/dev/null 2>&1 || true
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

# Each port of the cluster in turn: slurmctld's, then a node's.
for busy in 46870 46872; do
    python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
open(sys.argv[2], "w").close()
time.sleep(600)
' "$busy" "$work/listening" &
    listener=$!
    until [ -e "$work/listening" ]; do sleep 0.1; done
    status=0
    # Before the check, start waited 30 s for slurmctld to answer; 20 s is a bound, not a time.
    timeout 20 "$cluster" start >"$work/out" 2>&1 || status=$?
    cat "$work/out"
    [ "$status" -eq 1 ] || { echo "FAILED: start ended with $status, expected 1"; exit 1; }
    grep -q "port $busy .*already in use" "$work/out" || { echo "FAILED: port $busy not named"; exit 1; }
    grep -q "MORVANIC_CLUSTER_PORT" "$work/out" || { echo "FAILED: the variable is not named"; exit 1; }
    if compgen -G "$MORVANIC_CLUSTER_DIR/pids/*.pid" >/dev/null; then
        echo "FAILED: daemons were started: $(ls "$MORVANIC_CLUSTER_DIR/pids")"
        exit 1
    fi
    kill "$listener"
    wait "$listener" 2>/dev/null || true
    listener=
    rm -f "$work/listening"
done
echo "ports test passed"
