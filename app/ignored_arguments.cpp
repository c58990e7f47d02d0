#include "app/ignored_arguments.h"

#include "app/option_table.h"
#include "app/print_text.h"
#include "app/standard_output.h"
#include "records/visible_text.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace {

std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// The name without its leading dashes, so that "-version", "--t" and "help" meet their
// options.
std::string_view without_dashes(std::string_view name) {
    for (int i = 0; i < 2 && name.starts_with('-'); ++i) {
        name.remove_prefix(1);
    }
    return name;
}

// Insertions, deletions, substitutions and swaps of neighbours (optimal string alignment),
// ignoring the case of ASCII letters.
std::size_t edit_distance(std::string_view first, std::string_view second) {
    const std::string a = lowercase(first);
    const std::string b = lowercase(second);
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// How many edits still count as a slip of the option's name: none for single letters, where
// any other letter is one edit away, and more for longer names.
std::size_t edits_allowed(std::string_view letters) {
    if (letters.size() <= 1) {
        return 0;
    }
    return letters.size() <= 4 ? 1 : 2;
}

std::string with_value(const option_row& option, std::string_view value) {
    std::string text = option.name;
    if (option.value_count != 0 && !value.empty()) {
        text += ' ';
        text += value;
    }
    return text;
}

} // namespace

std::string nearest_option(std::string_view argument) {
    // A value attached to a short option: "-t0.01", "-t=0.01".
    if (argument.size() > 2 && argument[0] == '-' && argument[1] != '-') {
        const option_row* option = find_option_row(argument.substr(0, 2));
        if (option != nullptr && option->value_count != 0) {
            std::string_view value = argument.substr(2);
            if (value.starts_with('=')) {
                value.remove_prefix(1);
            }
            return with_value(*option, value);
        }
    }
    // A value attached with "=" to an option whose name may be mistyped too.
    std::string_view name = argument;
    std::string_view value;
    const std::size_t equals = argument.find('=');
    if (argument.starts_with('-') && equals != std::string_view::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
    }
    // A word without a dash is more often a value out of place ("report" for "-o report")
    // than a slip, so only an option's own name, without its dashes, counts for it.
    const bool word = !argument.starts_with('-');
    const option_row* nearest = nullptr;
    std::size_t nearest_distance = std::numeric_limits<std::size_t>::max();
    for (const option_row& option : option_rows) {
        const std::string_view letters = without_dashes(option.name);
        const std::size_t distance = edit_distance(without_dashes(name), letters);
        if (distance <= (word ? 0 : edits_allowed(letters)) && distance < nearest_distance) {
            nearest = &option;
            nearest_distance = distance;
        }
    }
    return nearest == nullptr ? std::string() : with_value(*nearest, value);
}

std::string ignored_arguments_warning(int argc, const char* const* argv, int first,
                                      ignored_because reason) {
    const std::string_view argument = argv[first];
    std::string text = "ignoring \"" + visible_text(argument) + "\"";
    const int after = argc - first - 1;
    if (after == 1) {
        text += " and the 1 argument after it";
    } else if (after > 1) {
        text += " and the " + std::to_string(after) + " arguments after it";
    }
    text += ": ";
    if (reason == ignored_because::after_compare_files) {
        return text + "--compare reads nothing after its two files";
    }
    if (argument.empty()) {
        return text + "an empty argument is not an option";
    }
    text += "not an option";
    const std::string hint = nearest_option(argument);
    if (!hint.empty()) {
        text += " (did you mean " + visible_text(hint) + "?)";
    } else if (!argument.starts_with('-')) {
        text += " (options start with \"-\")";
    }
    return text;
}

void warn_about_ignored_arguments(const command_line& line, ignored_because reason) {
    if (line.outcome.ignored_from == 0) {
        return;
    }
    std::fflush(stdout);
    note_standard_output_state();
    print_text(
        stderr, "morvanic-benchmark: warning: %s\n",
        ignored_arguments_warning(line.argc, line.argv, line.outcome.ignored_from, reason).c_str());
}
