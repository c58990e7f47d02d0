#!/usr/bin/env bash
# A real Slurm cluster of three emulated nodes (n1, n2, n3) on this one machine, for trying
# fleet runs and for the tests: munged, slurmctld and three slurmd, started without systemd.
#
#   local-cluster.sh start|stop|status|strays
#
# Everything lives in one scratch directory (default /tmp/morvanic-cluster, or
# $MORVANIC_CLUSTER_DIR): the configuration, which the daemons and the clients find through
# SLURM_CONF (/etc/slurm is never read or written), a munge key and socket of its own, state,
# spool, logs and the process id of every daemon started. stop ends exactly those processes
# and the processes of the cluster's jobs (strays lists any that are left).
# The ports are fixed but unusual ($MORVANIC_CLUSTER_PORT, default 46810, for slurmctld; the
# next three for the nodes), so a second cluster needs another directory and port.
#
# start prints "export SLURM_CONF=<file>" last, for a shell to evaluate; status exits 0 only
# when all three nodes are idle. Needs root (slurmd starts the tasks) and Debian's slurmctld,
# slurmd, slurm-client and munge.
set -Eeuo pipefail

dir=${MORVANIC_CLUSTER_DIR:-/tmp/morvanic-cluster}
port=${MORVANIC_CLUSTER_PORT:-46810}
nodes=(n1 n2 n3)
conf=$dir/slurm.conf
pids=$dir/pids
export SLURM_CONF=$conf

say() { echo "local-cluster: $*" >&2; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.2
    done
}

# The recorded process id of a daemon, when that process still runs.
running_pid() {
    local file=$pids/$1.pid pid
    [ -s "$file" ] || return 1
    pid=$(cat "$file")
    kill -0 "$pid" 2>/dev/null || return 1
    echo "$pid"
}

# Every process below process $1.
descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# The processes of this cluster's jobs: the step daemons its nodes started and the tasks they
# run, found by the configuration they inherited (SLURM_CONF of this cluster) and, for a task,
# its job; and everything below a step daemon, for a task may clear its environment. A node
# stopped in the middle of a job step leaves them running on their own.
job_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] || continue
        # Kernel threads and processes that end meanwhile have no environment to read.
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "SLURM_CONF=$conf" || continue
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = slurmstepd ]; then
            echo "$pid"
            descendants "$pid"
        elif tr '\0' '\n' 2>/dev/null <"$environ" | grep -q '^SLURM_JOB_ID='; then
            echo "$pid"
        fi
    done | sort -un
}

idle_nodes() {
    sinfo -h -N -t idle -o %N 2>/dev/null | sort -u | wc -l
}

all_idle() {
    [ "$(idle_nodes)" -eq ${#nodes[@]} ]
}

# True when something listens on TCP port $1 (any address).
port_busy() {
    [ -n "$(ss -Htln "sport = :$1" 2>/dev/null)" ]
}

# The daemons bind their ports only after seconds of start-up and then merely log the
# failure; so a busy port is named here, before anything starts.
check_ports() {
    local i busy=() what
    for i in 0 1 2 3; do
        if port_busy $((port + i)); then
            what=slurmctld
            [ "$i" -eq 0 ] || what="slurmd of ${nodes[i - 1]}"
            busy+=("$((port + i)) ($what)")
        fi
    done
    [ ${#busy[@]} -eq 0 ] && return 0
    say "port $(printf '%s, ' "${busy[@]}" | sed 's/, $//') already in use;" \
        "set MORVANIC_CLUSTER_PORT to another port (the cluster takes it and the next three; now $port)"
    return 1
}

write_config() {
    local host cpus
    host=$(hostname -s)
    cpus=$(nproc)
    cat >"$conf" <<CONF
# Written by scripts/fleet/local-cluster.sh: three emulated nodes on $host.
ClusterName=morvanic
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
MpiDefault=none
# Cgroups are often unavailable (containers); so tasks are not pinned to their cores.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
ReturnToService=2
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MailProg=/bin/true
StateSaveLocation=$dir/state
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmctldDebug=info
SlurmdDebug=info
SlurmdSpoolDir=$dir/spool/%n
SlurmdPidFile=$dir/run/slurmd-%n.pid
SlurmdLogFile=$dir/log/slurmd-%n.log
SlurmdParameters=config_overrides
PlugStackConfig=$dir/plugstack.conf
# No accounting database: job output and sbatch --wait's status say how a job went.
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/log/jobcomp.log
NodeName=n[1-3] NodeHostname=$host NodeAddr=127.0.0.1 Port=[$((port + 1))-$((port + 3))] CPUs=$cpus Boards=1 SocketsPerBoard=1 CoresPerSocket=$cpus ThreadsPerCore=1 RealMemory=1000 State=UNKNOWN
# One job per node at a time: benchmark runs must not share processors.
PartitionName=fleet Nodes=n[1-3] Default=YES MaxTime=INFINITE State=UP OverSubscribe=EXCLUSIVE
CONF
    : >"$dir/plugstack.conf"
}

start_munge() {
    # munged refuses to run as root; its directory and key belong to the munge user.
    install -d -o munge -g munge -m 0755 "$dir/munge"
    if [ ! -s "$dir/munge/munge.key" ]; then
        head -c 1024 /dev/urandom >"$dir/munge/munge.key"
        chown munge:munge "$dir/munge/munge.key"
        chmod 0400 "$dir/munge/munge.key"
    fi
    rm -f "$dir/munge/munged.pid"
    runuser -u munge -- /usr/sbin/munged --socket="$dir/munge/munge.socket" \
        --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
        --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed"
    wait_for 20 test -s "$dir/munge/munged.pid" || { say "munged did not start"; return 1; }
    cp "$dir/munge/munged.pid" "$pids/munged.pid"
    wait_for 20 sh -c "munge -S '$dir/munge/munge.socket' -n | unmunge -S '$dir/munge/munge.socket'" ||
        { say "munged does not answer (see $dir/munge/munged.log)"; return 1; }
}

start_cluster() {
    local tool
    for tool in slurmctld slurmd sinfo munged ss; do
        if ! command -v "$tool" >/dev/null; then
            say "$tool is not installed (scripts/setup.sh --fleet installs Slurm, munge and iproute2)"
            exit 1
        fi
    done
    [ "$(id -u)" -eq 0 ] || { say "start needs root: slurmd starts the tasks of every user"; exit 1; }
    for daemon in munged slurmctld "${nodes[@]/#/slurmd-}"; do
        if running_pid "$daemon" >/dev/null; then
            say "already running in $dir ($daemon); stop it first"
            exit 1
        fi
    done
    check_ports || exit 1
    mkdir -p "$dir" "$pids" "$dir/state" "$dir/run" "$dir/log"
    chmod 0755 "$dir" "$dir/log"
    rm -f "$pids"/*.pid
    # Whatever fails on the way, the daemons started so far are stopped again.
    trap 'say "start failed; stopping what was started"; stop_cluster' ERR
    write_config
    start_munge
    slurmctld -D -f "$conf" >"$dir/log/slurmctld.out" 2>&1 &
    echo $! >"$pids/slurmctld.pid"
    wait_for 30 scontrol ping || { say "slurmctld does not answer (see $dir/log/)"; false; }
    for node in "${nodes[@]}"; do
        mkdir -p "$dir/spool/$node"
        slurmd -D -N "$node" -f "$conf" >"$dir/log/slurmd-$node.out" 2>&1 &
        echo $! >"$pids/slurmd-$node.pid"
    done
    wait_for 60 all_idle || { say "the nodes did not become idle (see $dir/log/)"; sinfo -N >&2 || true; false; }
    trap - ERR
    say "three nodes idle: $(sinfo -h -N -o %N | sort -u | tr '\n' ' ')"
    echo "export SLURM_CONF=$conf"
}

# Ends exactly the recorded processes, nodes first, and the processes of the cluster's jobs,
# and waits until they are gone.
stop_cluster() {
    local daemon pid stopped=()
    for pid in $(job_processes); do
        kill "$pid" 2>/dev/null || true
        stopped+=("$pid")
    done
    for daemon in "${nodes[@]/#/slurmd-}" slurmctld munged; do
        if pid=$(running_pid "$daemon"); then
            kill "$pid" 2>/dev/null || true
            stopped+=("$pid")
        fi
        rm -f "$pids/$daemon.pid"
    done
    for pid in "${stopped[@]}"; do
        if ! wait_for 20 sh -c "! kill -0 $pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    say "stopped ${#stopped[@]} daemon(s) and job process(es) of $dir"
}

# Lists the processes of the cluster's jobs that are still running (after stop: none).
strays_cluster() {
    job_processes
}

status_cluster() {
    if [ ! -f "$conf" ] || ! running_pid slurmctld >/dev/null; then
        say "not running ($dir)"
        return 1
    fi
    sinfo -N -o '%N %T' 2>/dev/null || true
    all_idle
}

case "${1:-}" in
start) start_cluster ;;
stop) stop_cluster ;;
status) status_cluster ;;
strays) strays_cluster ;;
*)
    echo "usage: $0 start|stop|status|strays   (directory: \$MORVANIC_CLUSTER_DIR, default /tmp/morvanic-cluster)" >&2
    exit 2
    ;;
esac
