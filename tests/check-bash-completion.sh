#!/usr/bin/env bash
# The bash completion in a real bash, with bash-completion loaded as an interactive shell
# loads it, and once more without it: option names, the choices of --mode, --isa, --group-by and
# --fail-on, file and directory names where an option takes them, and every option that -h
# lists.
#
#   check-bash-completion.sh <morvanic-benchmark> <completion file> <source directory>
#
# Exit status 77 (skipped, reason on standard output) when bash-completion is not installed,
# unless CI=true, where that is a failure.
set -euo pipefail
program=$(realpath "$1")
completion=$(realpath "$2")
source_dir=$(realpath "$3")

skip_install_hint="scripts/setup.sh installs it"
source "$source_dir/tests/fleet/skip-without-tools.sh"
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || skip "bash-completion is not installed"

work=$(mktemp -d /tmp/morvanic-completion-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/results" "$work/files/reports"
touch "$work/files/run-a.json" "$work/files/run-b.json"
cd "$work/files"

# Every option -h lists (the usage text's lines start with a tab, the others' with three
# spaces), and the levels of this build's --isa line.
# shellcheck disable=SC2086 # the emulator of a cross build and its options
${MORVANIC_PROGRAM_EMULATOR:-} "$program" -h >"$work/help.txt" 2>&1
every_option=$(sed -nE 's/^(\t |   )(-[-a-z]*).*/\2/p' "$work/help.txt" | sort | tr '\n' ' ')
isa_levels=$(sed -nE 's/^   --isa ([^ ]*) .*/\1/p' "$work/help.txt" | tr '|' '\n' | sort | tr '\n' ' ')

# complete_line <loader> <line>: what completing the end of the line offers, sorted, on one
# line. The loader is sourced first (bash-completion, or nothing).
complete_line() {
    bash --norc --noprofile -c '
        source "$1"
        source "$2"
        line=$3
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_LINE=$line
        COMP_POINT=${#line}
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _morvanic_benchmark morvanic-benchmark "${COMP_WORDS[COMP_CWORD]}" \
            "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
        ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | sed "s:/$::" | sort | tr "\n" " "
    ' _ "$1" "$completion" "$2"
}

status=0
# line|expected completions, sorted, each followed by a space
cases=(
    "morvanic-benchmark --mo|--mode "
    "morvanic-benchmark --mode |full manual workstation "
    "morvanic-benchmark -t 0.1 --mode w|workstation "
    "morvanic-benchmark --isa |$isa_levels"
    "morvanic-benchmark --report r --group-by |model none partition "
    "morvanic-benchmark --report r --fail-on |optimized overall "
    "morvanic-benchmark --report run-a.json --fail-b|--fail-below --fail-below-history --fail-below-previous "
    "morvanic-benchmark -o run|run-a.json run-b.json "
    "morvanic-benchmark --export-json r|reports results run-a.json run-b.json "
    "morvanic-benchmark --results-dir r|reports results "
    "morvanic-benchmark --compare run-a.json r|reports results run-a.json run-b.json "
    "morvanic-benchmark --report run-a.json r|reports results run-a.json run-b.json "
    "morvanic-benchmark --report results --previous r|reports results run-a.json run-b.json "
    "morvanic-benchmark -c |"
    "morvanic-benchmark -c --mo|"
    "morvanic-benchmark -j |"
    "morvanic-benchmark -j 2 |$every_option"
    "morvanic-benchmark --report results -|$every_option"
    "morvanic-benchmark |$every_option"
)
for loader in "$bash_completion" /dev/null; do
    for case in "${cases[@]}"; do
        line=${case%%|*}
        expected=${case#*|}
        got=$(complete_line "$loader" "$line")
        if [ "$got" != "$expected" ]; then
            echo "FAILED ($loader): \"$line\" offers \"$got\", expected \"$expected\""
            status=1
        fi
    done
done
[ "$(wc -w <<<"$every_option")" -ge 20 ] || { echo "FAILED: too few options: $every_option"; status=1; }
[ "$status" -eq 0 ] && echo "bash completion: ${#cases[@]} cases, with and without bash-completion"
exit "$status"
