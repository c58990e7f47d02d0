#include "app/options.h"

#include "app/option_table.h"

#include "platform/file_system.h"
#include "records/run_settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

const char* const usage_text =
    "Morvanic benchmark tool.\n"
    "Usage:\n"
    "\t -o <file>    ..... .txt and .html reports file name      [default "
    "morvanic-benchmark-report]\n"
    "\t -c <comment> ..... comment added to the report\n"
    "\t -j <cores>   ..... number of cores (0 - auto detection)  [default 1]\n"
    "\t -t <seconds> ..... execution time in seconds per kernel  [default 0.5]\n"
    "\t -w           ..... enable workstation mode               [default off]\n";

namespace {

bool is(const char* argument, const char* option) {
    return std::strcmp(argument, option) == 0;
}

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

} // namespace

parse_outcome parse_options(int argc, const char* const* argv) {
    parse_outcome outcome;
    benchmark_params& params = outcome.params;
    bool fleet_option_given = false; // an option that only --report uses
    int i = 1;
    while (i < argc) {
        const char* argument = argv[i];
        const known_option* option = find_known_option(argument);
        if (option == nullptr) {
            outcome.ignored_from = i; // the first argument that is no option ends parsing
            break;
        }
        if (is(argument, "-h") || is(argument, "--help")) {
            outcome.action = parse_action::show_usage;
            return outcome;
        }
        if (is(argument, "--version")) {
            outcome.action = parse_action::show_version;
            return outcome;
        }
        if (is(argument, "--compare")) {
            if (i + 2 >= argc) {
                return bad_input(std::move(outcome),
                                 "option --compare needs two results files: <baseline> <new>");
            }
            outcome.action = parse_action::compare;
            outcome.baseline_file = argv[i + 1];
            outcome.new_file = argv[i + 2];
            outcome.ignored_from = i + 3 < argc ? i + 3 : 0;
            return outcome;
        }
        if (is(argument, "--report")) {
            // Every argument up to the next option is a results file or directory.
            outcome.action = parse_action::fleet_report;
            while (i + 1 < argc && !looks_like_option(argv[i + 1])) {
                outcome.report_inputs.push_back(argv[++i]);
            }
            if (outcome.report_inputs.empty()) {
                return bad_input(std::move(outcome),
                                 "option --report needs results files or directories");
            }
            ++i;
            continue;
        }
        if (is(argument, "--previous")) {
            while (i + 1 < argc && !looks_like_option(argv[i + 1])) {
                outcome.previous_inputs.push_back(argv[++i]);
            }
            if (outcome.previous_inputs.empty()) {
                return bad_input(std::move(outcome),
                                 "option --previous needs results files or directories");
            }
            fleet_option_given = true;
            ++i;
            continue;
        }
        const bool takes_value = option->value_count > 0;
        if (takes_value && i + 1 >= argc) {
            return bad_input(std::move(outcome),
                             std::string("option ") + argument + " needs a value");
        }
        const char* value = takes_value ? argv[i + 1] : nullptr;
        if (is(argument, "-o")) {
            // Without a file name the reports would be the hidden files ".html" and ".txt".
            const std::size_t length = std::strlen(value);
            if (length == 0 || platform::is_path_separator(value[length - 1])) {
                return bad_input(std::move(outcome),
                                 std::string("option -o needs a file name, not \"") + value + "\"");
            }
            params.report_name = value;
            outcome.report_name_given = true;
        } else if (is(argument, "--baseline")) {
            outcome.fleet_baseline = value;
            fleet_option_given = true;
        } else if (is(argument, "--fail-below") || is(argument, "--fail-below-previous")) {
            char* end = nullptr;
            const double ratio = std::strtod(value, &end);
            if (end == value || *end != '\0' || !std::isfinite(ratio) || ratio <= 0.0) {
                return bad_input(std::move(outcome),
                                 std::string("option ") + argument +
                                     " needs a ratio above 0, such as 0.9, not \"" + value + "\"");
            }
            (is(argument, "--fail-below") ? outcome.fail_below : outcome.fail_below_previous) =
                ratio;
            fleet_option_given = true;
        } else if (is(argument, "--group-by")) {
            if (!is(value, "model") && !is(value, "partition") && !is(value, "none")) {
                return bad_input(std::move(outcome),
                                 std::string("option --group-by needs model, partition or none, "
                                             "not \"") +
                                     value + "\"");
            }
            outcome.group_by = value;
            fleet_option_given = true;
        } else if (is(argument, "--verdict")) {
            const std::size_t length = std::strlen(value);
            if (length == 0 || platform::is_path_separator(value[length - 1])) {
                return bad_input(std::move(outcome),
                                 std::string("option --verdict needs a file name, not \"") + value +
                                     "\"");
            }
            outcome.verdict_file = value;
            fleet_option_given = true;
        } else if (is(argument, "--fail-on")) {
            if (!is(value, "overall") && !is(value, "optimized")) {
                return bad_input(
                    std::move(outcome),
                    std::string("option --fail-on needs overall or optimized, not \"") + value +
                        "\"");
            }
            outcome.fail_on_optimized = is(value, "optimized");
            fleet_option_given = true;
        } else if (is(argument, "-t")) {
            // strtod rules: the longest valid prefix, 0.0 when there is none.
            double seconds = std::strtod(value, nullptr);
            if (!is_valid_time_per_kernel(seconds)) {
                return bad_input(std::move(outcome),
                                 std::string("option -t needs a finite, non-negative number "
                                             "of seconds, not \"") +
                                     value + "\"");
            }
            params.time_per_kernel = seconds == 0.0 ? 0.0 : seconds; // "-0" is plain 0
            params.execution_mode = MODE_MANUAL;
        } else if (is(argument, "--export-json")) {
            const std::size_t length = std::strlen(value);
            if (length == 0 || platform::is_path_separator(value[length - 1])) {
                return bad_input(std::move(outcome),
                                 std::string("option --export-json needs a file name, not \"") +
                                     value + "\"");
            }
            params.json_file = value;
        } else if (is(argument, "--repeat")) {
            // Unlike -j, a value that is not wholly a number is refused: a typing slip must
            // not start a run of a hundred times the plan.
            errno = 0;
            char* end = nullptr;
            const long count = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || errno == ERANGE || count < 1 ||
                count > MAX_REPEAT_COUNT) {
                return bad_input(std::move(outcome),
                                 std::string("option --repeat needs a whole number from 1 to 100, "
                                             "not \"") +
                                     value + "\"");
            }
            params.repeat_count = static_cast<int>(count);
        } else if (is(argument, "-c")) {
            params.comment = value;
        } else if (is(argument, "-w")) {
            params.execution_mode = MODE_WORKSTATION;
        } else if (is(argument, "--mode")) {
            // The plan by name, for a short run with scores: "-t 0.1 --mode full".
            const int modes[] = {MODE_MANUAL, MODE_FULL, MODE_WORKSTATION};
            const char* const names[] = {"manual", "full", "workstation"};
            int chosen = -1;
            for (int m = 0; m < 3; ++m) {
                if (is(value, names[m])) {
                    chosen = modes[m];
                }
            }
            if (chosen < 0) {
                return bad_input(std::move(outcome),
                                 std::string("option --mode needs manual, full or workstation, "
                                             "not \"") +
                                     value + "\"");
            }
            params.execution_mode = chosen;
        } else if (is(argument, "--no-progress")) {
            params.show_progress = false;
        } else if (is(argument, "--label")) {
            // A name that scripts match and tables align: refused rather than altered.
            const std::string_view label(value);
            const bool has_control = std::any_of(label.begin(), label.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            });
            if (label.empty() || label.size() > MAX_LABEL_BYTES || has_control) {
                return bad_input(std::move(outcome), "option --label needs 1 to " +
                                                         std::to_string(MAX_LABEL_BYTES) +
                                                         " bytes without control characters");
            }
            params.label = value;
        } else if (is(argument, "--results-dir")) {
            if (*value == '\0') {
                return bad_input(std::move(outcome), "option --results-dir needs a directory");
            }
            params.results_dir = value;
        } else if (is(argument, "--isa")) {
            platform::isa_level level{};
            if (is(value, "auto")) {
                params.isa.reset();
            } else if (platform::isa_level_from_name(value, &level)) {
                params.isa = level;
            } else {
                return bad_input(std::move(outcome),
                                 std::string("option --isa needs auto, x86-64, x86-64-v3 or "
                                             "x86-64-v4, not \"") +
                                     value + "\"");
            }
        } else { // -j, strtol rules: 0 (automatic) when there are no digits
            errno = 0;
            long cores = std::strtol(value, nullptr, 10);
            if (cores < 0 || cores > MAX_CORE_COUNT_OPTION || errno == ERANGE) {
                return bad_input(std::move(outcome),
                                 std::string("option -j needs a core count from 0 to 4096, "
                                             "not \"") +
                                     value + "\"");
            }
            params.core_count = static_cast<int>(cores);
        }
        i += takes_value ? 2 : 1;
    }
    if (fleet_option_given && outcome.action != parse_action::fleet_report) {
        return bad_input(std::move(outcome),
                         "options --baseline, --fail-below, --fail-on, --group-by, --previous, "
                         "--fail-below-previous and --verdict need --report");
    }
    return outcome;
}
