#include "app/bash_completion.h"

#include "app/option_table.h"

namespace {

// The part of a case pattern or a compgen word list that names an option: every option name
// is plain ASCII without shell metacharacters, but quote it all the same.
std::string quoted(const std::string& word) {
    std::string text = "'";
    return text.append(word).append("'");
}

// The completions of one option's values, a shell command that fills COMPREPLY.
std::string value_completion(const option_row& row) {
    switch (row.help.kind) {
    case value_kind::file:
        return "_morvanic_benchmark_files";
    case value_kind::folder:
        return "_morvanic_benchmark_files -d";
    case value_kind::path:
        return "_morvanic_benchmark_files";
    case value_kind::choice: {
        std::string words;
        for (const std::string& choice : row.help.choices()) {
            words.append(words.empty() ? "" : " ").append(choice);
        }
        std::string command = "mapfile -t COMPREPLY < <(compgen -W ";
        return command.append(quoted(words)).append(" -- \"$cur\")");
    }
    case value_kind::text:
    case value_kind::none:
        break;
    }
    return "COMPREPLY=()";
}

} // namespace

std::string bash_completion_script() {
    std::string options;
    std::string counts;
    std::string values;
    for (const option_row& row : option_rows) {
        options.append(options.empty() ? "" : " ").append(row.name);
        counts += "        [" + quoted(row.name) + "]=" + std::to_string(row.value_count) + "\n";
        if (row.value_count != 0) {
            values += "        " + quoted(row.name) + ") " + value_completion(row) + " ;;\n";
        }
    }
    return R"(# bash completion for morvanic-benchmark. Made by the build from the program's option
# table; do not edit.

# File names (or with -d directory names) that start with the word being completed.
_morvanic_benchmark_files() {
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
    else
        if [[ $1 == -d ]]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
    fi
}

_morvanic_benchmark() {
    # prev is set by _init_completion, and kept local here.
    # shellcheck disable=SC2034
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
    fi
    local options=')" +
           options + R"('
    # The arguments after each option that are its values; -1: every one up to the next
    # argument that starts with "-".
    local -A value_counts=(
)" + counts +
           R"(    )
    # Walk the line as the program parses it, to the word being completed: is it a value, and
    # of which option?
    local i=1 option='' left=0 count
    while ((i < cword)); do
        local word=${words[i]}
        if [[ -n $option ]] && { ((left > 0)) || { ((left < 0)) && [[ $word != -?* ]]; }; }; then
            ((left > 0)) && ((left--))
            ((left == 0)) && option=''
        else
            [[ -z $word ]] && return
            count=${value_counts[$word]-}
            # An argument that is no option ends the options; -h, --version and --compare's
            # files end them too, but completing options there does no harm.
            [[ -z $count ]] && return
            option=$word
            left=$count
            ((left == 0)) && option=''
        fi
        ((i++))
    done
    if [[ -n $option ]] && { ((left > 0)) || [[ $cur != -* ]]; }; then
        case $option in
)" + values +
           R"(        esac
        return
    fi
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _morvanic_benchmark morvanic-benchmark
)";
}
