#!/bin/bash
# The benchmark on every node of a Slurm allocation, one whole node per run, each results
# file in one directory that all nodes share, then the fleet report and its verdict:
#
#   sbatch --nodes=16 --wait scripts/fleet/benchmark-nodes.sbatch \
#       [--fail-below <r>] [--fail-below-previous <r>] [--fail-below-history <r>]
#       [--baseline <file> | --reference <file>] [--previous <dir|file>]...
#       [--drain [--max-drain <count|percent%>]] <results directory> [program options]
#
# e.g. "--fail-below 0.8 --drain results/ -t 0.2 --mode full" (-t alone is Manual mode,
# which has no scores). The options before the
# directory are the fleet report's (see docs/fleet.md); --previous may be given more than once
# (a folder per month: --fail-below-history judges each node against the median of its last 12).
# Each node runs the program once with -j set to the processors Slurm gave the job there,
# --no-progress, --label <node> and --results-dir <directory>; options after the directory
# come later and so take precedence (-j too). When Slurm knows the job's time limit, each run
# also gets --time-limit a margin below the time the job has left (a tenth of it, at least 30 s
# or half of it), so that a node too slow to finish says so (exit status 3) instead of being
# killed without a word; a --time-limit among the program options wins. The program is
# "morvanic-benchmark" on PATH, or the one $MORVANIC_BENCHMARK names.
#
# What lands where (in the directory; job-<job id> is made new by the job, which refuses one
# that is already there):
#   <host>-<UTC start>-<pid>.json     each node's results file
#   job-<job id>/<node>.log           the node's console output and error lines
#   job-<job id>/<node>.html/.txt     the node's reports
#   job-<job id>/<node>.status        the node's exit status and its results file
#   job-<job id>/fleet-report.*       the fleet report of the nodes that delivered
#   job-<job id>/verdict.json         its verdict, per machine
# The job's own output ends with one line naming every node that failed (no results file,
# or a verdict that fails) with its ratio and reason. Exit status: 0 every node delivered
# and passed; 1 a node did not; 2 the job could not judge (bad options, program missing,
# its folder already there, no verdict drawn). With --drain, failing nodes are drained (scontrol update ... State=DRAIN):
# those below their reference or their own earlier result, without a results file, or whose
# file cannot be read; never those that moved with most of their group (a fleet shift, which
# fails the job without draining). --max-drain (default 10 % of the job's nodes, at least 1)
# bounds the drain: when more nodes would be drained, none is, and the job says why.
#
# scripts/fleet/submit-per-node.sh uses two more modes: --node-only (run, no report) in its
# single-node jobs, and --gather <node>=<job id or state>,... in the job that judges them.
#SBATCH --job-name=morvanic-fleet
#SBATCH --ntasks-per-node=1
#SBATCH --exclusive
#SBATCH --no-requeue
#SBATCH --open-mode=append
#SBATCH --output=morvanic-fleet-%j.out
set -uo pipefail
# Every file the job writes is created new: ">" refuses an entry that is already there, a link
# too, rather than write through it.
set -C

say() { echo "benchmark-nodes: $*"; }
refuse() {
    say "$*" >&2
    say "usage: sbatch --nodes=<n> [--wait] benchmark-nodes.sbatch [--fail-below <r>]" \
        "[--fail-below-previous <r>] [--fail-below-history <r>] [--baseline <file> | --reference <file>]" \
        "[--previous <dir|file>]... [--drain] [--max-drain <count|percent%>] <results directory>" \
        "[program options]" >&2
    exit 2
}

report_options=()
previous=()
drain=0
max_drain=
mode=all
gather=
while [ $# -gt 0 ]; do
    case "$1" in
    --fail-below | --fail-below-previous | --fail-below-history)
        [ $# -ge 2 ] || refuse "$1 needs a ratio"
        [[ "$2" =~ ^[0-9]*\.?[0-9]+$ && "$2" =~ [1-9] ]] || refuse "$1: \"$2\" is not a number above 0"
        report_options+=("$1" "$2")
        shift 2
        ;;
    --baseline | --reference)
        [ $# -ge 2 ] && [ -f "$2" ] && [ -r "$2" ] || refuse "$1: \"${2:-}\" is not a readable file"
        report_options+=("$1" "$(realpath "$2")")
        shift 2
        ;;
    --previous)
        [ $# -ge 2 ] && [ -e "$2" ] || refuse "--previous: \"${2:-}\" does not exist"
        previous+=("$(realpath "$2")")
        shift 2
        ;;
    --drain) drain=1 && shift ;;
    --max-drain)
        [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]{1,6}$ || "$2" =~ ^([0-9]{1,2}|100)%$ ]] ||
            refuse "--max-drain: \"${2:-}\" is not a count of nodes or a percentage (0 to 100%)"
        max_drain=$2
        shift 2
        ;;
    --node-only) mode=node && shift ;;
    --gather)
        [ $# -ge 2 ] || refuse "--gather needs <node>=<job id>,..."
        mode=gather gather=$2
        shift 2
        ;;
    -*) refuse "unknown option \"$1\" before the results directory (program options go after it)" ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] && [ -n "$1" ] || refuse "no results directory"
# Without earlier results it would pass every machine unjudged.
for needs_previous in --fail-below-previous --fail-below-history; do
    [[ " ${report_options[*]} " != *" $needs_previous "* || ${#previous[@]} -gt 0 ]] ||
        refuse "$needs_previous needs --previous"
done
[ ${#previous[@]} -eq 0 ] || report_options+=(--previous "${previous[@]}")
if [ -z "${SLURM_JOB_ID:-}" ]; then
    say "run me through sbatch (no SLURM_JOB_ID in the environment)" >&2
    exit 2
fi
results=$1
shift
program=${MORVANIC_BENCHMARK:-morvanic-benchmark}
if ! command -v "$program" >/dev/null; then
    say "program not found: $program (put morvanic-benchmark on PATH or set MORVANIC_BENCHMARK)" >&2
    exit 2
fi
program=$(command -v "$program")
# The nodes find the directory by the same path; relative paths mean the submission directory.
mkdir -p "$results" || exit 2
results=$(cd "$results" && pwd)
# The job's own folder, made new: one already there (a folder, a link, a file) may be anyone's,
# and the job would write where its maker chose, or fail a healthy node on what it holds. A
# job that an administrator requeues by hand keeps the same id; each restart gets a folder of
# its own, made new alike, and keeps the first attempt's files.
job_dir=$results/job-$SLURM_JOB_ID
[ "${SLURM_RESTART_COUNT:-0}" = 0 ] || job_dir=$job_dir-restart-$SLURM_RESTART_COUNT
if ! error=$(mkdir -m 0755 -- "$job_dir" 2>&1); then
    say "ERROR: the job's folder cannot be made new, so no node runs and none is drained: ${error#mkdir: }" >&2
    exit 2
fi
[ "${SLURM_RESTART_COUNT:-0}" = 0 ] || say "restart $SLURM_RESTART_COUNT of job $SLURM_JOB_ID: files in $job_dir"
export MORVANIC_FLEET_PROGRAM=$program MORVANIC_FLEET_RESULTS=$results MORVANIC_FLEET_JOB_DIR=$job_dir
# Slurm ends the job with SIGTERM when a node fails or the job is cancelled: the job then says
# so and fails, whatever status Slurm would give a job it ended itself.
# The step runs in the background (see below): its last lines come first, for up to 10 s, so
# that this line stays the job's last.
step=
ended_by_slurm() {
    for _ in $(seq 20); do
        [ -n "$step" ] && kill -0 "$step" 2>/dev/null || break
        sleep 0.5
    done
    say "FAILED: the job was ended by Slurm (a node failed, or it was cancelled); files so far in $job_dir"
    exit 1
}
trap ended_by_slurm TERM

# The nodes to judge, each with the folder of the job that ran it there (node -> job dir), and
# those that never ran (node -> why).
declare -A node_dir=() never_ran=()
nodes=()
if [ "$mode" = gather ]; then
    IFS=, read -r -a entries <<<"$gather"
    for entry in "${entries[@]}"; do
        node=${entry%%=*} job=${entry#*=}
        nodes+=("$node")
        if [[ "$job" =~ ^[0-9]+$ ]]; then
            node_dir[$node]=$results/job-$job
        else
            never_ran[$node]=${job//-/ }
        fi
    done
else
    # The seconds the job has left, from Slurm's [days-][hours:]minutes:seconds; none when it
    # has no limit (UNLIMITED, NOT_SET) or Slurm does not say.
    limit_option=()
    left=$(squeue -h -j "$SLURM_JOB_ID" -o %L 2>/dev/null)
    if [[ "$left" =~ ^(([0-9]+)-)?(([0-9]+):)?([0-9]+):([0-9]+)$ ]]; then
        seconds=$(((10#${BASH_REMATCH[2]:-0} * 24 + 10#${BASH_REMATCH[4]:-0}) * 3600 +
            10#${BASH_REMATCH[5]} * 60 + 10#${BASH_REMATCH[6]}))
        margin=$((seconds / 2 < 30 ? seconds / 2 : 30))
        [ $((seconds / 10)) -le "$margin" ] || margin=$((seconds / 10))
        if [ $((seconds - margin)) -gt 0 ]; then
            limit_option=(--time-limit "$((seconds - margin))")
            say "each run stops at --time-limit $((seconds - margin)) s, $margin s before the job's time limit ($left left)"
        fi
    fi
    # One task per node. The job holds its nodes exclusively; --whole gives each task every
    # processor of its node (a plain "srun --exclusive" would give a task just the one it
    # asks for).
    # shellcheck disable=SC2016 # expanded by the task, on its node
    srun --ntasks-per-node=1 --whole --kill-on-bad-exit=0 bash -c '
        set -C
        node=${SLURMD_NODENAME:?}
        log=$MORVANIC_FLEET_JOB_DIR/$node.log
        "$MORVANIC_FLEET_PROGRAM" -j "${SLURM_CPUS_ON_NODE:-0}" --no-progress --label "$node" \
            -c "slurm job $SLURM_JOB_ID node $node" -o "$MORVANIC_FLEET_JOB_DIR/$node" \
            --results-dir "$MORVANIC_FLEET_RESULTS" "$@" >"$log" 2>&1
        status=$?
        file=$(sed -n "s/^Results file: //p" "$log" | tail -n 1)
        # Writable by this user only, whatever the umask: the gathering job trusts no other.
        (umask 022 && printf "status=%s\nresults_file=%s\n" "$status" "$file" >"$MORVANIC_FLEET_JOB_DIR/$node.status")
        exit $status
    ' morvanic-fleet-task "${limit_option[@]}" "$@" &
    step=$!
    # A node whose daemon died leaves the step waiting until Slurm's own timeout: every minute
    # (MORVANIC_WAIT_REPORT seconds) the job names the nodes it still waits for.
    report_every=${MORVANIC_WAIT_REPORT:-60}
    [[ "$report_every" =~ ^[1-9][0-9]*$ ]] || report_every=60
    started=$SECONDS
    while kill -0 "$step" 2>/dev/null; do
        for ((tick = 0; tick < report_every; ++tick)); do
            kill -0 "$step" 2>/dev/null || break 2
            sleep 1
        done
        waiting=()
        for node in $(scontrol show hostnames "$SLURM_JOB_NODELIST"); do
            [ -e "$job_dir/$node.status" ] || waiting+=("$node")
        done
        [ ${#waiting[@]} -eq 0 ] ||
            say "still waiting after $((SECONDS - started)) s for ${#waiting[@]} node(s): ${waiting[*]}"
    done
    wait "$step"
    srun_status=$?
    for node in $(scontrol show hostnames "$SLURM_JOB_NODELIST"); do
        nodes+=("$node")
        node_dir[$node]=$job_dir
    done
fi

# Whether a folder and the status file in it (if there) are this user's own, as a job of this
# user makes them: no links, owned by the user, writable by no one else.
own_folder() {
    local entry
    for entry in "$@"; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        [ ! -L "$entry" ] && [ -O "$entry" ] && [ -z "$(find "$entry" -maxdepth 0 -perm /022)" ] || return 1
    done
}

# Which nodes delivered: each node's status file. Reasons of those that did not, and whether
# the node is to blame (a refused option fails every node alike and drains none).
delivered_files=()
declare -A failure=() node_fault=() node_file=()
for node in "${nodes[@]}"; do
    if [ "${never_ran[$node]:-}" = "not responding" ]; then
        failure[$node]="not responding: its daemon did not answer Slurm at submission, after a wait (sinfo -R)"
        continue
    elif [ -n "${never_ran[$node]+set}" ]; then
        failure[$node]="not run: ${never_ran[$node]} at submission"
        continue
    fi
    dir=${node_dir[$node]}
    if [ "$mode" = gather ]; then
        ended="job ${dir##*/job-} $(scontrol show job -o "${dir##*/job-}" 2>/dev/null | grep -o 'JobState=[A-Z_]*' || echo 'gone')"
    else
        ended="srun status $srun_status"
    fi
    # Another job's folder is its evidence only when that job made it: a folder planted at its
    # name (so that the job refused it) holds what the planter wrote, never read.
    if [ "$mode" = gather ] && [ -e "$dir" ] && ! own_folder "$dir" "$dir/$node.status"; then
        failure[$node]="no results file: $dir is not a folder this user's job made; not judged"
        continue
    fi
    status=$(sed -n 's/^status=//p' "$dir/$node.status" 2>/dev/null)
    file=$(sed -n 's/^results_file=//p' "$dir/$node.status" 2>/dev/null)
    if [ "$status" = 0 ] && [ -n "$file" ] && [ -s "$file" ]; then
        delivered_files+=("$file")
        node_file[$node]=$file
        echo "$node: $file"
    elif [ -z "$status" ]; then
        failure[$node]="no results file: the task did not end ($ended)"
        node_fault[$node]=1
    elif [ "$status" = 3 ]; then
        failure[$node]="no results file: too slow to finish, the run stopped at its --time-limit (exit status 3), see $dir/$node.log"
        node_fault[$node]=1
    elif [ "$status" = 2 ]; then
        failure[$node]="no results file: exit status 2, an option refused, see $dir/$node.log"
    else
        failure[$node]="no results file: exit status $status, see $dir/$node.log"
        node_fault[$node]=1
    fi
done
count=${#nodes[@]}
if [ "$mode" = node ]; then
    [ ${#failure[@]} -eq 0 ] && exit 0
    say "FAILED: $(for n in "${!failure[@]}"; do printf '%s (%s)' "$n" "${failure[$n]}"; done)"
    exit 1
fi

# The fleet report and its verdict, one line per machine: node, verdict, fails, ratio,
# threshold, reference, reasons.
judged=0
declare -A verdict_line=()
verdict=$job_dir/verdict.json
if [ ${#delivered_files[@]} -gt 0 ]; then
    "$program" --report "${delivered_files[@]}" -o "$job_dir/fleet-report" --verdict "$verdict" \
        "${report_options[@]}" >/dev/null
    report_status=$?
    if [ -s "$verdict" ] && [ "$report_status" -le 1 ] && lines=$(python3 - "$verdict" <<'PY'
import json, sys
sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
document = json.load(open(sys.argv[1], encoding="utf-8"))
# A text from a file as the program's standard error shows it (records/visible_text.h): the
# characters a terminal acts on as \u escapes, the noncharacters U+FFFE and U+FFFF as U+FFFD.
# (Bytes that are not UTF-8 are U+FFFD in the verdict file already.)
def shown(text):
    out = []
    for c in str(text):
        code = ord(c)
        if (code < 0x20 or 0x7F <= code <= 0x9F or 0x202A <= code <= 0x202E or 0x2066 <= code <= 0x2069
                or code in (0x2028, 0x2029) or 0xD800 <= code <= 0xDFFF):
            out.append("\\u%04x" % code)
        elif code in (0xFFFE, 0xFFFF):
            out.append("\ufffd")
        else:
            out.append(c)
    return "".join(out)
settings = document.get("settings", {})
def number(value, form=".2f"):
    return "-" if value is None else format(value, form)
# Two decimals, more where two would round a ratio across its threshold.
def ratio_text(ratio, threshold):
    if ratio is None or threshold is None:
        return number(ratio)
    for decimals in (2, 3, 4, 6):
        text = f"{ratio:.{decimals}f}"
        if (float(text) < threshold) == (ratio < threshold):
            return text
    return repr(ratio)
machines = document.get("machines", [])
groups = {m.get("group") for m in machines if m.get("reference")}
for machine in machines:
    verdict = machine.get("verdict")
    previous = machine.get("previous") or {}
    if verdict in ("below-previous", "fleet-shift"):
        ratio, threshold, reference = previous.get("ratio"), settings.get("fail_below_previous"), "its previous result"
    elif verdict == "below-history":
        usual = machine.get("usual") or {}
        ratio, threshold, reference = usual.get("ratio"), settings.get("fail_below_history"), "its usual score"
    else:
        # Its own threshold where the verdict file gives one (a reference entry's tolerance).
        ratio, threshold = machine.get("ratio"), machine.get("threshold", settings.get("fail_below"))
        reference = {"median": "the fleet median", "baseline": "the baseline", "reference": "its reference entry"}.get(machine.get("reference"), "no reference")
        if len(groups) > 1 and reference == "the fleet median":
            reference = "the median of its group"
    # By node; a file without one (unusable, say) by its path.
    name = machine.get("node") or machine.get("file")
    reasons = "; ".join(str(r) for r in machine.get("reasons") or [])
    fields = [name, verdict, "1" if machine.get("fails") else "0", ratio_text(ratio, threshold), number(threshold, "g"), reference, reasons]
    print("\t".join(shown(f) for f in fields))
PY
    ); then
        say "fleet report: $job_dir/fleet-report.html, verdict: $verdict"
        judged=1
        while IFS=$'\t' read -r name line; do
            verdict_line[$name]=$line
        done <<<"$lines"
    else
        say "fleet report: no verdict drawn (status $report_status; see the lines above)"
    fi
fi

# The nodes that fail: no results file, or a verdict that fails the report.
failing=()
unjudged=()
declare -A drain_reason=()
for node in "${nodes[@]}"; do
    if [ -n "${failure[$node]+set}" ]; then
        failing+=("$node (${failure[$node]})")
        [ -z "${node_fault[$node]+set}" ] || drain_reason[$node]="no results file"
        continue
    fi
    line=${verdict_line[$node]:-${verdict_line[${node_file[$node]}]:-}}
    if [ -z "$line" ]; then
        [ "$judged" = 0 ] || failing+=("$node (not in the verdict)")
        continue
    fi
    IFS=$'\t' read -r kind fails ratio threshold reference reasons <<<"$line"
    # A group too small for a median of its own passes no node silently.
    [ "$kind" != too-small ] || unjudged+=("$node")
    # The node wrote its file itself: one that cannot be read fails it, whatever a report over
    # a folder of anyone's files makes of a stray file.
    if [ "$kind" = unusable ]; then
        failing+=("$node (unusable: results file cannot be read${reasons:+: $reasons})")
        drain_reason[$node]="results file unusable${reasons:+: $reasons}"
        continue
    fi
    [ "$fails" = 1 ] || continue
    failing+=("$node ($kind: ratio $ratio to $reference, threshold $threshold${reasons:+; $reasons})")
    case "$kind" in
    below | below-previous | below-history) drain_reason[$node]="ratio $ratio to $reference below $threshold" ;;
    esac
done
# A fleet where no node delivered points at the command, not at the nodes.
if [ ${#delivered_files[@]} -eq 0 ]; then
    drain_reason=()
fi

# Never more than --max-drain: more nodes failing at once points at something they share (a
# change of software, the file system, the job itself) rather than at each node, and draining
# them all would take the partition out of service. Then none is drained, and the job says so.
if [ "$drain" = 1 ] && [ ${#drain_reason[@]} -gt 0 ]; then
    if [ -z "$max_drain" ]; then
        limit=$((count / 10 > 1 ? count / 10 : 1))
        limit_words="the default, 10 % of the job's $count nodes and at least 1"
    elif [[ "$max_drain" == *% ]]; then
        limit=$((10#${max_drain%\%} * count / 100))
        limit_words="--max-drain $max_drain of the job's $count nodes"
    else
        limit=$((10#$max_drain))
        limit_words="--max-drain $max_drain"
    fi
    if [ ${#drain_reason[@]} -gt "$limit" ]; then
        qualified=()
        for node in "${nodes[@]}"; do
            [ -z "${drain_reason[$node]+set}" ] || qualified+=("$node")
        done
        say "NOT DRAINED: ${#qualified[@]} nodes would be drained ($(printf '%s, ' "${qualified[@]}" | sed 's/, $//')), more than $limit ($limit_words): so many at once points at something they share, so none is drained; look, then drain by hand (scontrol update NodeName=<node> State=DRAIN Reason=...) or give a larger --max-drain"
        drain_reason=()
    fi
fi
if [ "$drain" = 1 ]; then
    for node in "${nodes[@]}"; do
        [ -n "${drain_reason[$node]+set}" ] || continue
        reason="morvanic-benchmark job $SLURM_JOB_ID: ${drain_reason[$node]}"
        if output=$(scontrol update NodeName="$node" State=DRAIN Reason="$reason" 2>&1); then
            say "drained $node: $reason"
        else
            say "could not drain $node: $output"
        fi
    done
fi

unjudged_words=
[ ${#unjudged[@]} -eq 0 ] ||
    unjudged_words="; too small to judge (a group of fewer than 3 without a --baseline or --reference entry): ${unjudged[*]}"
if [ ${#failing[@]} -eq 0 ]; then
    if [ "$judged" = 1 ] && [ ${#unjudged[@]} -gt 0 ]; then
        say "all $count nodes delivered a results file into $results and none failed$unjudged_words"
        exit 0
    elif [ "$judged" = 1 ]; then
        say "all $count nodes delivered a results file into $results and passed"
        exit 0
    fi
    say "ERROR: all $count nodes delivered a results file into $results, but no verdict was drawn"
    exit 2
fi
list=$(printf '; %s' "${failing[@]}")
say "FAILED: ${#failing[@]} of $count nodes: ${list#; }$unjudged_words"
exit 1
