#include "app/options.h"

#include "app/option_table.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

parse_outcome bad_input(parse_outcome outcome, std::string message) {
    outcome.action = parse_action::bad_input;
    outcome.error = std::move(message);
    return outcome;
}

// An argument that starts an option rather than naming a file ("-" alone names standard input
// on many programs, so it does not count).
bool looks_like_option(const char* argument) {
    return argument[0] == '-' && argument[1] != '\0';
}

// The values of the option at argv[i] that the command line holds: value_count of them, or
// those up to the next option. Fewer than the row asks for means one is missing.
int available_values(const option_row& row, int i, int argc, const char* const* argv) {
    int count = 0;
    const int wanted = row.value_count == VALUES_UP_TO_NEXT_OPTION ? argc : row.value_count;
    while (
        count < wanted && i + 1 + count < argc &&
        (row.value_count != VALUES_UP_TO_NEXT_OPTION || !looks_like_option(argv[i + 1 + count]))) {
        ++count;
    }
    return count;
}

// "options --baseline, --fail-below and --fail-on need --report": every row that means
// something only with the given one.
std::string only_with_message(const char* needed) {
    std::vector<const char*> names;
    for (const option_row& row : option_rows) {
        if (row.only_with != nullptr && std::string_view(row.only_with) == needed) {
            names.push_back(row.name);
        }
    }
    std::string text = names.size() == 1 ? "option " : "options ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += i == 0 ? "" : i + 1 < names.size() ? ", " : " and ";
        text += names[i];
    }
    return text + (names.size() == 1 ? " needs " : " need ") + needed;
}

} // namespace

std::string usage_text() {
    std::string text = "Morvanic benchmark tool.\nUsage:\n";
    for (const option_row& row : option_rows) {
        if (row.usage_line != nullptr) {
            text += row.usage_line;
        }
    }
    return text;
}

parse_outcome parse_options(int argc, const char* const* argv) {
    parse_outcome outcome;
    std::vector<const option_row*> given;
    int i = 1;
    while (i < argc) {
        const option_row* row = find_option_row(argv[i]);
        if (row == nullptr) {
            outcome.ignored_from = i; // the first argument that is no option ends parsing
            break;
        }
        const int count = available_values(*row, i, argc, argv);
        if (count == 0 ? row->value_count != 0 : count < row->value_count) {
            return bad_input(std::move(outcome),
                             std::string("option ") + row->name + " needs " +
                                 (row->values_text != nullptr ? row->values_text : "a value"));
        }
        std::string error = row->store(std::span(argv + i + 1, count), outcome);
        if (!error.empty()) {
            return bad_input(std::move(outcome), std::move(error));
        }
        given.push_back(row);
        i += 1 + count;
        if (row->then == after_option::stop_and_ignore) {
            outcome.ignored_from = i < argc ? i : 0;
        }
        if (row->then != after_option::parse_on) {
            return outcome;
        }
    }
    for (const option_row* row : given) {
        if (row->only_with != nullptr &&
            std::none_of(given.begin(), given.end(), [&](const option_row* other) {
                return std::string_view(other->name) == row->only_with;
            })) {
            return bad_input(std::move(outcome), only_with_message(row->only_with));
        }
        // A setting that would be silently dropped is refused: the user meant something by it.
        if (row->not_with != nullptr &&
            std::any_of(given.begin(), given.end(), [&](const option_row* other) {
                return std::string_view(other->name) == row->not_with;
            })) {
            return bad_input(std::move(outcome), std::string("option ") + row->name +
                                                     " is for a run, and " + row->not_with +
                                                     " runs nothing; leave it out");
        }
    }
    return outcome;
}
