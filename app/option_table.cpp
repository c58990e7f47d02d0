#include "app/option_table.h"

#include "platform/file_system.h"
#include "platform/processor_features.h"
#include "records/run_settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

using values = std::span<const char* const>;

std::string quoted(const char* value) {
    return std::string("\"") + value + "\"";
}

// A file name the reports and results files can take: not empty, and not a directory, which
// would make the hidden files ".html" and ".txt" inside it.
bool names_a_file(const char* value) {
    const std::size_t length = std::strlen(value);
    return length != 0 && !platform::is_path_separator(value[length - 1]);
}

// "auto, x86-64, x86-64-v3 or x86-64-v4": what --isa takes, from this build's levels.
std::string isa_choices() {
    std::string text = "auto";
    const int count = platform::isa_level_count();
    for (int level = 0; level < count; ++level) {
        text += level + 1 < count ? ", " : " or ";
        text += platform::isa_level_name(level);
    }
    return text;
}

const option_row table[] = {
    // The five options of the usage text first, in its order.
    {.name = "-o",
     .value_count = 1,
     .usage_line = "\t -o <file>    ..... .txt and .html reports file name      [default "
                   "morvanic-benchmark-report]\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (!names_a_file(v[0])) {
             return "option -o needs a file name, not " + quoted(v[0]);
         }
         outcome.params.report_name = v[0];
         outcome.report_name_given = true;
         return {};
     }},
    {.name = "-c",
     .value_count = 1,
     .usage_line = "\t -c <comment> ..... comment added to the report\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         outcome.params.comment = v[0];
         return {};
     },
     .not_with = "--report"},
    {.name = "-j",
     .value_count = 1,
     .usage_line = "\t -j <cores>   ..... number of cores (0 - auto detection)  [default 1]\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // strtol rules: 0 (automatic) when there are no digits.
         errno = 0;
         const long cores = std::strtol(v[0], nullptr, 10);
         if (cores < 0 || cores > MAX_CORE_COUNT_OPTION || errno == ERANGE) {
             return "option -j needs a core count from 0 to " +
                    std::to_string(MAX_CORE_COUNT_OPTION) + ", not " + quoted(v[0]);
         }
         outcome.params.core_count = static_cast<int>(cores);
         return {};
     },
     .not_with = "--report"},
    {.name = "-t",
     .value_count = 1,
     .usage_line = "\t -t <seconds> ..... execution time in seconds per kernel  [default 0.5]\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // strtod rules: the longest valid prefix, 0.0 when there is none.
         const double seconds = std::strtod(v[0], nullptr);
         if (!is_valid_time_per_kernel(seconds)) {
             return "option -t needs a finite, non-negative number of seconds, not " + quoted(v[0]);
         }
         outcome.params.time_per_kernel = seconds == 0.0 ? 0.0 : seconds; // "-0" is plain 0
         outcome.params.execution_mode = MODE_MANUAL;
         return {};
     },
     .not_with = "--report"},
    {.name = "-w",
     .usage_line = "\t -w           ..... enable workstation mode               [default off]\n",
     .store = [](values, parse_outcome& outcome) -> std::string {
         outcome.params.execution_mode = MODE_WORKSTATION;
         return {};
     },
     .not_with = "--report"},
    {.name = "--mode",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // The plan by name, ordered like -t and -w: "-t 0.1 --mode full" is a short run with
         // scores.
         const std::string_view value = v[0];
         const std::pair<std::string_view, execution_mode> modes[] = {
             {"manual", MODE_MANUAL}, {"full", MODE_FULL}, {"workstation", MODE_WORKSTATION}};
         for (const auto& [name, mode] : modes) {
             if (value == name) {
                 outcome.params.execution_mode = mode;
                 return {};
             }
         }
         return "option --mode needs manual, full or workstation, not " + quoted(v[0]);
     },
     .not_with = "--report"},
    {.name = "-h",
     .store = [](values, parse_outcome& outcome) -> std::string {
         outcome.action = parse_action::show_usage;
         return {};
     },
     .then = after_option::stop},
    {.name = "--help",
     .store = [](values, parse_outcome& outcome) -> std::string {
         outcome.action = parse_action::show_usage;
         return {};
     },
     .then = after_option::stop},
    {.name = "--version",
     .store = [](values, parse_outcome& outcome) -> std::string {
         outcome.action = parse_action::show_version;
         return {};
     },
     .then = after_option::stop},
    {.name = "--export-json",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (!names_a_file(v[0])) {
             return "option --export-json needs a file name, not " + quoted(v[0]);
         }
         outcome.params.json_file = v[0];
         return {};
     },
     .not_with = "--report"},
    {.name = "--results-dir",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (*v[0] == '\0') {
             return "option --results-dir needs a directory";
         }
         outcome.params.results_dir = v[0];
         return {};
     },
     .not_with = "--report"},
    {.name = "--repeat",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Unlike -j, a value that is not wholly a number is refused: a typing slip must not
         // start a run of a hundred times the plan.
         errno = 0;
         char* end = nullptr;
         const long count = std::strtol(v[0], &end, 10);
         if (end == v[0] || *end != '\0' || errno == ERANGE || count < MIN_REPEAT_COUNT ||
             count > MAX_REPEAT_COUNT) {
             return "option --repeat needs a whole number from " +
                    std::to_string(MIN_REPEAT_COUNT) + " to " + std::to_string(MAX_REPEAT_COUNT) +
                    ", not " + quoted(v[0]);
         }
         outcome.params.repeat_count = static_cast<int>(count);
         return {};
     },
     .not_with = "--report"},
    {.name = "--isa",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         const std::optional<platform::isa_level> level = platform::isa_level_from_name(v[0]);
         if (std::strcmp(v[0], "auto") == 0) {
             outcome.params.isa.reset();
         } else if (level) {
             outcome.params.isa = level;
         } else {
             return "option --isa needs " + isa_choices() + ", not " + quoted(v[0]);
         }
         return {};
     },
     .not_with = "--report"},
    {.name = "--no-progress",
     .store = [](values, parse_outcome& outcome) -> std::string {
         outcome.params.show_progress = false;
         return {};
     },
     .not_with = "--report"},
    {.name = "--label",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // A name that scripts match and tables align: refused rather than altered.
         const std::string_view label(v[0]);
         const bool has_control = std::any_of(label.begin(), label.end(), [](char c) {
             return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
         });
         if (label.empty() || label.size() > MAX_LABEL_BYTES || has_control) {
             return "option --label needs 1 to " + std::to_string(MAX_LABEL_BYTES) +
                    " bytes without control characters";
         }
         outcome.params.label = v[0];
         return {};
     },
     .not_with = "--report"},
    {.name = "--metrics",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (!names_a_file(v[0])) {
             return "option --metrics needs a file name, not " + quoted(v[0]);
         }
         outcome.params.metrics_file = v[0];
         return {};
     }},
    {.name = "--compare",
     .value_count = 2,
     .values_text = "two results files: <baseline> <new>",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         outcome.action = parse_action::compare;
         outcome.baseline_file = v[0];
         outcome.new_file = v[1];
         return {};
     },
     .then = after_option::stop_and_ignore},
    {.name = "--report",
     .value_count = VALUES_UP_TO_NEXT_OPTION,
     .values_text = "results files or directories",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         outcome.action = parse_action::fleet_report;
         outcome.report_inputs.assign(v.begin(), v.end());
         return {};
     }},
    {.name = "--baseline",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         outcome.fleet_baseline = v[0];
         return {};
     },
     .only_with = "--report"},
    {.name = "--fail-below",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         char* end = nullptr;
         const double ratio = std::strtod(v[0], &end);
         if (end == v[0] || *end != '\0' || !std::isfinite(ratio) || ratio <= 0.0) {
             return "option --fail-below needs a ratio above 0, such as 0.9, not " + quoted(v[0]);
         }
         outcome.fail_below = ratio;
         return {};
     },
     .only_with = "--report"},
    {.name = "--fail-on",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         const std::string_view value = v[0];
         if (value != "overall" && value != "optimized") {
             return "option --fail-on needs overall or optimized, not " + quoted(v[0]);
         }
         outcome.fail_on_optimized = value == "optimized";
         return {};
     },
     .only_with = "--report"},
    {.name = "--group-by",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         const std::string_view value = v[0];
         if (value != "model" && value != "partition" && value != "none") {
             return "option --group-by needs model, partition or none, not " + quoted(v[0]);
         }
         outcome.group_by = v[0];
         return {};
     },
     .only_with = "--report"},
    {.name = "--previous",
     .value_count = VALUES_UP_TO_NEXT_OPTION,
     .values_text = "results files or directories",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         outcome.previous_inputs.assign(v.begin(), v.end());
         return {};
     },
     .only_with = "--report"},
    {.name = "--fail-below-previous",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         char* end = nullptr;
         const double ratio = std::strtod(v[0], &end);
         if (end == v[0] || *end != '\0' || !std::isfinite(ratio) || ratio <= 0.0) {
             return "option --fail-below-previous needs a ratio above 0, such as 0.9, not " +
                    quoted(v[0]);
         }
         outcome.fail_below_previous = ratio;
         return {};
     },
     .only_with = "--report"},
    {.name = "--verdict",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (!names_a_file(v[0])) {
             return "option --verdict needs a file name, not " + quoted(v[0]);
         }
         outcome.verdict_file = v[0];
         return {};
     },
     .only_with = "--report"},
};

} // namespace

const std::span<const option_row> option_rows(table);

const option_row* find_option_row(std::string_view argument) {
    for (const option_row& row : option_rows) {
        if (argument == row.name) {
            return &row;
        }
    }
    return nullptr;
}
