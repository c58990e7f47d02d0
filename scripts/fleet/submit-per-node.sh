#!/usr/bin/env bash
# The benchmark on a large Slurm cluster: one single-node job per node, so that each node runs
# as soon as it is free and a node going down costs only its own run, and one gathering job
# that starts when all of them have ended (--dependency=afterany) and draws the fleet report
# and verdict of them all, as benchmark-nodes.sbatch does for one allocation:
#
#   submit-per-node.sh [--wait] [--partition <p> | --nodelist <list>]
#       [--fail-below <r>] [--fail-below-previous <r>] [--fail-below-history <r>]
#       [--baseline <file> | --reference <file>] [--previous <dir|file>]...
#       [--drain [--max-drain <count|percent%>]] <results directory>
#       [program options]
#
# Without --partition or --nodelist: the nodes of the default partition. Nodes that are down,
# drained, failing or not responding get no job and are named as not delivered by the
# gathering job (they are never drained by it); a node not responding yet (idle* right after a
# resume) is first waited for, up to MORVANIC_RESPOND_WAIT seconds (60). Job outputs go to a folder of this submission
# that it makes new, <directory>/slurm-out.<random>/, so that Slurm never writes into or
# through an entry someone else made.
# Prints the job ids; the last line of standard output is "gathering job <id>: <output file>".
# Exit status: without --wait, 0 once the jobs are submitted; with --wait, the gathering job's
# (0 all passed, 1 a node failed, 2 no verdict); 2 for bad options or nothing submitted.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
batch_script=$here/benchmark-nodes.sbatch

say() { echo "submit-per-node: $*" >&2; }
refuse() {
    say "$*"
    say "usage: submit-per-node.sh [--wait] [--partition <p> | --nodelist <list>] [--fail-below <r>]" \
        "[--fail-below-previous <r>] [--fail-below-history <r>] [--baseline <file>]" \
        "[--previous <dir|file>]... [--drain] [--max-drain <count|percent%>]" \
        "<results directory> [program options]"
    exit 2
}

wait_for_gathering=0
partition=
nodelist=
judge_options=()
while [ $# -gt 0 ]; do
    case "$1" in
    --wait) wait_for_gathering=1 && shift ;;
    --partition | --nodelist)
        [ $# -ge 2 ] && [ -n "$2" ] || refuse "$1 needs a value"
        [ "$1" = --partition ] && partition=$2 || nodelist=$2
        shift 2
        ;;
    # Checked now, not hours later when the gathering job starts; the gathering job may start
    # elsewhere, so paths are made absolute.
    --fail-below | --fail-below-previous | --fail-below-history)
        [ $# -ge 2 ] || refuse "$1 needs a ratio"
        [[ "$2" =~ ^[0-9]*\.?[0-9]+$ && "$2" =~ [1-9] ]] || refuse "$1: \"$2\" is not a number above 0"
        judge_options+=("$1" "$2")
        shift 2
        ;;
    --baseline | --reference)
        [ $# -ge 2 ] && [ -f "$2" ] && [ -r "$2" ] || refuse "$1: \"${2:-}\" is not a readable file"
        judge_options+=("$1" "$(realpath "$2")")
        shift 2
        ;;
    --previous)
        [ $# -ge 2 ] && [ -e "$2" ] || refuse "--previous: \"${2:-}\" does not exist"
        judge_options+=("$1" "$(realpath "$2")")
        shift 2
        ;;
    --drain) judge_options+=(--drain) && shift ;;
    --max-drain)
        [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]{1,6}$ || "$2" =~ ^([0-9]{1,2}|100)%$ ]] ||
            refuse "--max-drain: \"${2:-}\" is not a count of nodes or a percentage (0 to 100%)"
        judge_options+=("$1" "$2")
        shift 2
        ;;
    -*) refuse "unknown option \"$1\" before the results directory (program options go after it)" ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] && [ -n "$1" ] || refuse "no results directory"
# Without earlier results it would pass every machine unjudged.
for needs_previous in --fail-below-previous --fail-below-history; do
    [[ " ${judge_options[*]} " != *" $needs_previous "* || " ${judge_options[*]} " == *" --previous "* ]] ||
        refuse "$needs_previous needs --previous"
done
[ -z "$partition" ] || [ -z "$nodelist" ] || refuse "give --partition or --nodelist, not both"
for tool in sbatch sinfo scontrol; do
    command -v "$tool" >/dev/null || { say "$tool is not installed"; exit 2; }
done
mkdir -p "$1" || exit 2
results=$(cd "$1" && pwd)
shift
outputs=$(mktemp -d "$results/slurm-out.XXXXXX") || { say "cannot make a folder for the job outputs in $results"; exit 2; }

# Every node asked for, with its state; a node listed twice (several partitions) counts once.
where=()
if [ -n "$partition" ]; then
    where=(--partition "$partition")
elif [ -n "$nodelist" ]; then
    where=(--nodes "$nodelist")
else
    default=$(sinfo -h -o '%P' | sed -n 's/\*$//p' | head -n 1)
    [ -n "$default" ] || { say "no default partition: give --partition or --nodelist"; exit 2; }
    partition=$default where=(--partition "$default")
fi
declare -A state=()
read_states() {
    state=()
    while read -r node node_state; do
        [ -n "$node" ] && state[$node]=$node_state
    done < <(sinfo -h -N -o '%N %T' "${where[@]}")
}
read_states
if [ -n "$nodelist" ]; then
    mapfile -t asked < <(scontrol show hostnames "$nodelist")
else
    mapfile -t asked < <(printf '%s\n' "${!state[@]}" | sort -V)
fi
[ ${#asked[@]} -gt 0 ] || { say "no nodes in ${where[*]}"; exit 2; }
# A node resumed a moment ago shows "idle*" (not responding) until its daemon next answers the
# controller: it is waited for a while (MORVANIC_RESPOND_WAIT seconds, 60 by default) before it
# is named as not responding.
respond_wait=${MORVANIC_RESPOND_WAIT:-60}
[[ "$respond_wait" =~ ^[0-9]+$ ]] || { say "MORVANIC_RESPOND_WAIT: \"$respond_wait\" is not a number of seconds"; exit 2; }
waited=0
while :; do
    silent=()
    for node in "${asked[@]}"; do
        [[ "${state[$node]:-}" != *'*' ]] || silent+=("$node")
    done
    [ ${#silent[@]} -gt 0 ] && [ "$waited" -lt "$respond_wait" ] || break
    [ "$waited" -gt 0 ] || say "waiting up to $respond_wait s for nodes that do not respond yet: ${silent[*]}"
    sleep 2
    waited=$((waited + 2))
    read_states
done

# One job per node that can run one; the others are named by their state.
partition_option=()
[ -z "$partition" ] || partition_option=(--partition "$partition")
gather=()
ids=()
for node in "${asked[@]}"; do
    node_state=${state[$node]:-unknown to Slurm}
    case "$node_state" in
    idle | allocated | mixed | completing | planned | reserved) ;;
    *'*')
        say "$node: no job (not responding after $waited s: $node_state)"
        gather+=("$node=not-responding")
        continue
        ;;
    *)
        say "$node: no job ($node_state)"
        gather+=("$node=${node_state// /-}")
        continue
        ;;
    esac
    if id=$(sbatch --parsable --nodes=1 --nodelist="$node" "${partition_option[@]}" \
        --job-name="morvanic-node-$node" --output="$outputs/morvanic-node-$node-%j.out" \
        "$batch_script" --node-only "$results" "$@"); then
        id=${id%%;*}
        echo "$node: job $id"
        gather+=("$node=$id")
        ids+=("$id")
    else
        say "$node: sbatch refused the job"
        gather+=("$node=refused-by-sbatch")
    fi
done

dependency=()
[ ${#ids[@]} -eq 0 ] || dependency=(--dependency="afterany:$(IFS=:; echo "${ids[*]}")")
submit=(sbatch --parsable --nodes=1 "${partition_option[@]}" "${dependency[@]}"
    --job-name=morvanic-fleet-gather --output="$outputs/morvanic-fleet-%j.out")
arguments=(--gather "$(IFS=,; echo "${gather[*]}")" "${judge_options[@]}" "$results")
if [ "$wait_for_gathering" = 0 ]; then
    id=$("${submit[@]}" "$batch_script" "${arguments[@]}") || { say "sbatch refused the gathering job"; exit 2; }
    echo "gathering job ${id%%;*}: $outputs/morvanic-fleet-${id%%;*}.out"
    exit 0
fi
# sbatch --wait prints the id at once and returns the job's exit status at its end.
exec 3< <("${submit[@]}" --wait "$batch_script" "${arguments[@]}"; echo "status=$?")
read -r id <&3 || { say "sbatch refused the gathering job"; exit 2; }
case "$id" in status=*) say "sbatch refused the gathering job"; exit 2 ;; esac
id=${id%%;*}
output=$outputs/morvanic-fleet-$id.out
say "waiting for the gathering job $id"
status=2
while read -r line <&3; do
    case "$line" in status=*) status=${line#status=} ;; esac
done
tail -n 1 "$output" >&2
echo "gathering job $id: $output"
exit "$status"
