/*
 * Keeps the command-line options as one table, in which a row joins an option's name, its number
 * of values, the function that checks and stores them, the rules on its company and its help. A
 * lookup by exact name yields the row, and its store function either writes to the parse_outcome
 * and returns an empty string, or returns an error text and leaves the outcome untouched. A later
 * option overwrites what an earlier one stored, except for the input lists of --report and
 * --previous, which grow. The texts for the help are drawn from the same rows.
 */
#include "app/option_table.h"

#include "platform/file_system.h"
#include "platform/processor_features.h"
#include "records/run_settings.h"
#include "records/visible_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

using values = std::span<const char* const>;

// Copies the value as it is, without escaping or shortening it. The value must not be null.
std::string quoted(const char* value) {
    return std::string("\"") + value + "\"";
}

// A file name the reports and results files can take: not empty, and not a directory, which
// would make the hidden files ".html" and ".txt" inside it.
bool names_a_file(const char* value) {
    // The length is tested first, because value[length - 1] would read before the start of an
    // empty string. Only the last character is judged: "out/" is refused and "out/run" passes, and
    // the disk is not asked whether a directory has that name.
    const std::size_t length = std::strlen(value);
    return length != 0 && !platform::is_path_separator(value[length - 1]);
}

// "auto" and this build's levels, lowest first: what --isa takes.
std::vector<std::string> isa_level_choices() {
    // The names are gathered anew at each call from the platform's level count, so the help and
    // the error line of --isa follow the build without a list to maintain here.
    std::vector<std::string> names = {"auto"};
    for (int level = 0; level < platform::isa_level_count(); ++level) {
        names.emplace_back(platform::isa_level_name(level));
    }
    return names;
}

// "auto, x86-64, x86-64-v3 or x86-64-v4", for the error line.
std::string isa_choices() {
    const std::vector<std::string> names = isa_level_choices();
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Nothing goes before the first name, " or " before the last and a comma before those
        // between. Three names give "auto, a or b", two give "auto or a", and "auto" by itself
        // stays bare.
        text.append(i == 0 ? "" : i + 1 < names.size() ? ", " : " or ").append(names[i]);
    }
    return text;
}

// This list is for showing. The store function of --mode accepts words from an array of its own
// and spells them out in its error text, so a new plan has to be added in all three places.
std::vector<std::string> mode_choices() {
    return {"manual", "full", "workstation"};
}

// The store function of --fail-on tests for these words itself and does not read this list, so the
// two must be changed together.
std::vector<std::string> fail_on_choices() {
    return {"overall", "optimized"};
}

// Kept in step by hand with the test and the error text in the store function of --group-by.
std::vector<std::string> group_by_choices() {
    return {"model", "partition", "none"};
}

using enum option_group;

// The order of the rows shows: the manual page walks the table from top to bottom for each group.
// The table is constexpr so that the static_assert below can read it while compiling. That is why
// the lists of choices are functions, called when needed, and not vectors, and why the store
// functions capture nothing and reach the outcome only through their parameter.
constexpr option_row table[] = {
    // The five options of the usage text first, in its order.
    {.name = "-o",
     .value_count = 1,
     .usage_line = "\t -o <file>    ..... .txt and .html reports file name      [default "
                   "morvanic-benchmark-report]\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (!names_a_file(v[0])) {
             return "option -o needs a file name, not " + quoted(v[0]);
         }
         // The flag beside the name records that -o was given, even if the name equals the
         // default. A fleet report has a default name of its own, so a run's default must not pass
         // for the user's choice.
         outcome.params.report_name = v[0];
         outcome.report_name_given = true;
         return {};
     },
     .help = {.group = running,
              .values = "<file>",
              .text = "report name: the reports are <file>.html and <file>.txt (with --report the "
                      "fleet report's, default morvanic-fleet-report)",
              .default_value = "morvanic-benchmark-report",
              .kind = value_kind::file}},
    {.name = "-c",
     .value_count = 1,
     .usage_line = "\t -c <comment> ..... comment added to the report\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Any text is accepted, an empty one too.
         outcome.params.comment = v[0];
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .values = "<comment>",
              .text = "a comment printed in both reports, cut to 127 bytes",
              .kind = value_kind::text}},
    {.name = "-j",
     .value_count = 1,
     .usage_line = "\t -j <cores>   ..... number of cores (0 - auto detection)  [default 1]\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // strtol rules: 0 (automatic) when there are no digits.
         errno = 0;
         // The null end pointer means that text after the digits goes unnoticed: "8x" is stored as
         // 8.
         const long cores = std::strtol(v[0], nullptr, 10);
         // strtol sets errno on overflow but does not clear it on success, hence the reset before
         // the call; without it an older ERANGE would refuse a good value. The upper limit also
         // makes the cast to int below lossless.
         if (cores < 0 || cores > MAX_CORE_COUNT_OPTION || errno == ERANGE) {
             return "option -j needs a core count from 0 to " +
                    std::to_string(MAX_CORE_COUNT_OPTION) + ", not " + quoted(v[0]);
         }
         outcome.params.core_count = static_cast<int>(cores);
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .values = "<cores>",
              .text = "threads of the multi-core, workstation and Manual jobs (0 to 4096); 0 "
                      "uses every logical processor",
              .default_value = "0",
              .kind = value_kind::text}},
    {.name = "-t",
     .value_count = 1,
     .usage_line = "\t -t <seconds> ..... execution time in seconds per kernel  [default 0.5]\n",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // strtod rules: the longest valid prefix, 0.0 when there is none.
         const double seconds = std::strtod(v[0], nullptr);
         // The test sees the number and not the text, so "0.1s" is stored as 0.1 and a word
         // without a number counts as 0.
         if (!is_valid_time_per_kernel(seconds)) {
             return "option -t needs a finite, non-negative number of seconds, not " + quoted(v[0]);
         }
         // Negative zero compares equal to 0.0, so the condition catches it and stores the
         // positive zero, which prints without a minus sign.
         outcome.params.time_per_kernel = seconds == 0.0 ? 0.0 : seconds; // "-0" is plain 0
         // The mode is overwritten along with the time, so the order of the arguments decides:
         // "--mode full -t 0.1" ends as a Manual run.
         outcome.params.execution_mode = MODE_MANUAL;
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .values = "<seconds>",
              .text = "time per kernel run; also selects Manual mode, a single non-optimized job "
                      "with -j threads",
              .default_value = "0.5",
              .kind = value_kind::text}},
    {.name = "-w",
     .usage_line = "\t -w           ..... enable workstation mode               [default off]\n",
     .store = [](values, parse_outcome& outcome) -> std::string {
         // Only the mode changes. A time stored by an earlier -t stays, so "-t 0.1 -w" is a
         // workstation run with 0.1 s as its time per kernel.
         outcome.params.execution_mode = MODE_WORKSTATION;
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .text = "workstation mode: adds, per build, a job with -j threads and eight times "
                      "the time per kernel"}},
    {.name = "--mode",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // The plan by name, ordered like -t and -w: "-t 0.1 --mode full" is a short run with
         // scores.
         const std::string_view value = v[0];
         const std::pair<std::string_view, execution_mode> modes[] = {
             {"manual", MODE_MANUAL}, {"full", MODE_FULL}, {"workstation", MODE_WORKSTATION}};
         // The match is exact, case included: "Full" runs through all three entries and ends at
         // the error below.
         for (const auto& [name, mode] : modes) {
             if (value == name) {
                 outcome.params.execution_mode = mode;
                 return {};
             }
         }
         return "option --mode needs manual, full or workstation, not " + quoted(v[0]);
     },
     .not_with = "--report",
     .help = {.group = running,
              .text = "the plan by name; the later of -t, -w and --mode wins",
              .default_value = "full",
              .kind = value_kind::choice,
              .choices = mode_choices}},
    {.name = "-h",
     .store = [](values, parse_outcome& outcome) -> std::string {
         // Replaces an action stored before it, so "--report results -h" asks for the usage text
         // and not for the report.
         outcome.action = parse_action::show_usage;
         return {};
     },
     .then = after_option::stop,
     .help = {.group = other,
              .text = "print the usage text, then the other options on standard error, and exit"}},
    {.name = "--help",
     .store = [](values, parse_outcome& outcome) -> std::string {
         // The lookup compares one name per row, so a second spelling needs a whole row. Its
         // action and its .then must stay the same as those of -h.
         outcome.action = parse_action::show_usage;
         return {};
     },
     .then = after_option::stop,
     .help = {.group = other, .text = "the same as -h"}},
    {.name = "--version",
     .store = [](values, parse_outcome& outcome) -> std::string {
         outcome.action = parse_action::show_version;
         return {};
     },
     .then = after_option::stop,
     .help = {.group = other,
              .text = "print the version, the compiler and the kernels' flags, and exit"}},
    {.name = "--export-json",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Refused while the options are read, before a run spends minutes on results that this
         // name could not hold.
         if (!names_a_file(v[0])) {
             return "option --export-json needs a file name, not " + quoted(v[0]);
         }
         outcome.params.json_file = v[0];
         return {};
     },
     .not_with = "--report",
     .help = {.group = results_files,
              .values = "<file>",
              .text = "also write the run's results as a JSON document to <file>",
              .kind = value_kind::file}},
    {.name = "--results-dir",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // names_a_file does not fit here, since a directory may well end with a separator. Only
         // an empty value is refused; whether the directory exists is not looked at.
         if (*v[0] == '\0') {
             return "option --results-dir needs a directory";
         }
         outcome.params.results_dir = v[0];
         return {};
     },
     .not_with = "--report",
     .help = {.group = results_files,
              .values = "<dir>",
              .text = "also write the results file into <dir>, under a name no other run takes",
              .kind = value_kind::folder}},
    {.name = "--repeat",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Unlike -j, a value that is not wholly a number is refused: a typing slip must not
         // start a run of a hundred times the plan.
         errno = 0;
         char* end = nullptr;
         const long count = std::strtol(v[0], &end, 10);
         // An end still at v[0] means that no number was found, and a character at *end that text
         // follows it: "10x" is refused here, while -j would take it as 10. The first test is
         // needed for an empty value, whose *end is already the terminator. ERANGE marks a number
         // too large for a long.
         if (end == v[0] || *end != '\0' || errno == ERANGE || count < MIN_REPEAT_COUNT ||
             count > MAX_REPEAT_COUNT) {
             return "option --repeat needs a whole number from " +
                    std::to_string(MIN_REPEAT_COUNT) + " to " + std::to_string(MAX_REPEAT_COUNT) +
                    ", not " + quoted(v[0]);
         }
         outcome.params.repeat_count = static_cast<int>(count);
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .values = "<n>",
              .text = "run the whole plan n times (1 to 100); the reports show the median "
                      "repetition",
              .default_value = "1",
              .kind = value_kind::text}},
    {.name = "--isa",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         const std::optional<platform::isa_level> level = platform::isa_level_from_name(v[0]);
         if (std::strcmp(v[0], "auto") == 0) {
             // An empty optional stands for the automatic choice. Resetting it, and not merely
             // leaving it alone, lets a later "--isa auto" undo a level chosen earlier on the same
             // line.
             outcome.params.isa.reset();
         } else if (level) {
             outcome.params.isa = level;
         } else {
             return "option --isa needs " + isa_choices() + ", not " + quoted(v[0]);
         }
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .text = "the instruction-set level of the optimized jobs; auto takes the highest "
                      "this machine runs",
              .default_value = "auto",
              .kind = value_kind::choice,
              .choices = isa_level_choices}},
    {.name = "--no-progress",
     .store = [](values, parse_outcome& outcome) -> std::string {
         // No row turns the progress line on again, so the place of this option among the others
         // does not matter.
         outcome.params.show_progress = false;
         return {};
     },
     .not_with = "--report",
     .help = {.group = running, .text = "no progress line, for logs and batch jobs"}},
    {.name = "--label",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // A name that scripts match and tables align: refused rather than altered.
         // A label is shown as it is only when it is valid UTF-8 without a character a
         // terminal acts on (C0 and C1 controls, DEL, bidirectional overrides, line
         // separators): anything else would be stored or shown altered.
         const std::string_view label(v[0]);
         // visible_text hands back an altered text when something in the label cannot be shown as
         // it is, so comparing its result with the input is the whole test of the characters. The
         // limit counts bytes and not letters: an accented letter of two bytes counts twice.
         if (label.empty() || label.size() > MAX_LABEL_BYTES || visible_text(label) != label) {
             return "option --label needs 1 to " + std::to_string(MAX_LABEL_BYTES) +
                    " bytes of UTF-8 without control characters";
         }
         outcome.params.label = v[0];
         return {};
     },
     .not_with = "--report",
     .help = {.group = results_files,
              .values = "<text>",
              .text = "the operator's name for this machine, stored in the results file",
              .kind = value_kind::text}},
    {.name = "--time-limit",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Refused unless wholly a number: a slip must not stop a long run at once, nor let a
         // batch job run into the scheduler's own limit.
         char* end = nullptr;
         const double seconds = std::strtod(v[0], &end);
         // isfinite is needed because strtod also reads "inf" and "nan", and neither is caught by
         // the last test: a comparison with NaN is false. It covers overflow too, since "1e999"
         // comes back as infinity, so errno need not be looked at. Zero is refused, as it would
         // end the run at once.
         if (end == v[0] || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0) {
             return "option --time-limit needs a number of seconds above 0, not " + quoted(v[0]);
         }
         outcome.params.time_limit = seconds;
         return {};
     },
     .not_with = "--report",
     .help = {.group = running,
              .values = "<seconds>",
              .text = "stop a run that has not ended after this many seconds, with exit status 3 "
                      "and no report or results file",
              .kind = value_kind::text}},
    {.name = "--metrics",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         if (!names_a_file(v[0])) {
             return "option --metrics needs a file name, not " + quoted(v[0]);
         }
         // Like -o, this row has neither .not_with nor .only_with, because a run and a fleet
         // report can both write metrics.
         outcome.params.metrics_file = v[0];
         return {};
     },
     .help = {.group = results_files,
              .values = "<file>",
              .text = "also write the figures for Prometheus (a run's, or the fleet report's "
                      "verdicts), see docs/metrics.md",
              .kind = value_kind::file}},
    {.name = "--compare",
     .value_count = 2,
     .values_text = "two results files: <baseline> <new>",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // The value count of 2 is what makes v[0] and v[1] valid here. Their order carries the
         // meaning: the first file is the baseline and the second is measured against it.
         // Arguments after these two are not read, and the user is warned about them.
         outcome.action = parse_action::compare;
         outcome.baseline_file = v[0];
         outcome.new_file = v[1];
         return {};
     },
     .then = after_option::stop_and_ignore,
     .help = {.group = comparing,
              .values = "<baseline.json> <new.json>",
              .text = "compare two results files; nothing runs",
              .kind = value_kind::file}},
    {.name = "--report",
     .value_count = VALUES_UP_TO_NEXT_OPTION,
     .values_text = "results files or directories",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // The row takes values up to the next option, so "--report a b -o fleet" delivers a and b
         // in one call and leaves fleet to -o.
         outcome.action = parse_action::fleet_report;
         // Given again, it adds to the list, as one --report with all the files would.
         outcome.report_inputs.insert(outcome.report_inputs.end(), v.begin(), v.end());
         return {};
     },
     .help = {.group = fleet_report,
              .values = "<dir|file>...",
              .text = "the fleet report of results files (a directory: its *.json files); "
                      "nothing runs",
              .kind = value_kind::path}},
    {.name = "--baseline",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Stored without a check: names_a_file guards the names of files to be written, while the
         // names of files to be read are taken as given, here and in --compare, --report,
         // --previous and --reference.
         outcome.fleet_baseline = v[0];
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .values = "<file>",
              .text = "the results file whose scores are the reference",
              .default_value = "the median of the group",
              .kind = value_kind::file}},
    {.name = "--fail-below",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         char* end = nullptr;
         const double ratio = std::strtod(v[0], &end);
         // Zero is refused because a fail_below of 0 means no validation, so accepting it would
         // quietly switch the check off. There is no upper bound: with a reference of 2000, a
         // ratio of 0.9 fails a score below 1800, and 1.05 asks for at least 2100.
         if (end == v[0] || *end != '\0' || !std::isfinite(ratio) || ratio <= 0.0) {
             return "option --fail-below needs a ratio above 0, such as 0.9, not " + quoted(v[0]);
         }
         outcome.fail_below = ratio;
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .values = "<ratio>",
              .text = "exit 1 when a machine scores below ratio x its reference (0.9, say)",
              .kind = value_kind::text}},
    {.name = "--fail-on",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         const std::string_view value = v[0];
         if (value != "overall" && value != "optimized") {
             return "option --fail-on needs overall or optimized, not " + quoted(v[0]);
         }
         // Assigned from the comparison and not just set to true, so that a later "--fail-on
         // overall" takes back an earlier "optimized". The test above has left only these two
         // words, so false can only mean overall.
         outcome.fail_on_optimized = value == "optimized";
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .text = "the score that --fail-below, the outlier marks and the order go by",
              .default_value = "overall",
              .kind = value_kind::choice,
              .choices = fail_on_choices}},
    {.name = "--group-by",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         const std::string_view value = v[0];
         // The outcome keeps the word itself and not an enumerator, so this test is what limits
         // the text that later code has to tell apart. Case counts: "Model" is refused.
         if (value != "model" && value != "partition" && value != "none") {
             return "option --group-by needs model, partition or none, not " + quoted(v[0]);
         }
         outcome.group_by = v[0];
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .text = "one reference per processor model, per Slurm partition, or one for all",
              .default_value = "model",
              .kind = value_kind::choice,
              .choices = group_by_choices}},
    {.name = "--previous",
     .value_count = VALUES_UP_TO_NEXT_OPTION,
     .values_text = "results files or directories",
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // Appends as --report does, so one --previous for each month's folder gives the same
         // list, in the same order, as a single --previous naming them all.
         outcome.previous_inputs.insert(outcome.previous_inputs.end(), v.begin(), v.end());
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .values = "<dir|file>...",
              .text = "earlier results files (a folder per month, say): each machine against "
                      "its own past",
              .kind = value_kind::path}},
    {.name = "--fail-below-previous",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         char* end = nullptr;
         const double ratio = std::strtod(v[0], &end);
         // The same test as for --fail-below, and for the same reason: 0 is the value that stands
         // for no validation against the past.
         if (end == v[0] || *end != '\0' || !std::isfinite(ratio) || ratio <= 0.0) {
             return "option --fail-below-previous needs a ratio above 0, such as 0.9, not " +
                    quoted(v[0]);
         }
         // Kept apart from the ratio of --fail-below, so both can be given with different values;
         // a machine then has to pass both.
         outcome.fail_below_previous = ratio;
         return {};
     },
     // Without earlier results every machine would pass it unjudged.
     .only_with = "--previous",
     .help = {.group = fleet_report,
              .values = "<ratio>",
              .text = "exit 1 when a machine scores below ratio x its own earlier result",
              .kind = value_kind::text}},
    {.name = "--fail-below-history",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         char* end = nullptr;
         const double ratio = std::strtod(v[0], &end);
         if (end == v[0] || *end != '\0' || !std::isfinite(ratio) || ratio <= 0.0) {
             return "option --fail-below-history needs a ratio above 0, such as 0.9, not " +
                    quoted(v[0]);
         }
         // The median makes this check steadier than one against a single earlier result. With
         // earlier scores of 1000, 1010 and 1040 the usual score is 1010, so a ratio of 0.9 fails
         // a score below 909, and one odd month hardly moves that mark.
         outcome.fail_below_history = ratio;
         return {};
     },
     // Its usual score is the median of its earlier results: without them there is none.
     .only_with = "--previous",
     .help = {.group = fleet_report,
              .values = "<ratio>",
              .text = "exit 1 when a machine scores below ratio x the median of its last 12 "
                      "comparable earlier results",
              .kind = value_kind::text}},
    {.name = "--verdict",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // A store function judges its own values only. That this name might equal another output,
         // such as the file of --metrics, is not looked at here.
         if (!names_a_file(v[0])) {
             return "option --verdict needs a file name, not " + quoted(v[0]);
         }
         outcome.verdict_file = v[0];
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .values = "<file>",
              .text = "also write every machine's verdict as JSON to <file>",
              .kind = value_kind::file}},
    {.name = "--reference",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         outcome.reference_file = v[0];
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .values = "<file>",
              .text = "judge each group by its entry of this reference file (JSON: expected "
                      "scores and a tolerance per processor model or partition)",
              .default_value = "the median of the group",
              .kind = value_kind::file}},
    {.name = "--write-reference",
     .value_count = 1,
     .store = [](values v, parse_outcome& outcome) -> std::string {
         // This file is written, unlike the one of --reference, so its name has to pass the test
         // for output names.
         if (!names_a_file(v[0])) {
             return "option --write-reference needs a file name, not " + quoted(v[0]);
         }
         outcome.write_reference_file = v[0];
         return {};
     },
     .only_with = "--report",
     .help = {.group = fleet_report,
              .values = "<file>",
              .text = "also write a reference file of this fleet's group medians to <file>, "
                      "for --reference of later checks",
              .kind = value_kind::file}},
};

// A row without help would vanish from the help, the manual page and the completion.
constexpr bool every_row_has_help() {
    for (const option_row& row : table) {
        // A null pointer and an empty text both count as missing. The null test must come first:
        // reading through a null pointer is not allowed in a constant expression.
        if (row.help.text == nullptr || *row.help.text == '\0') {
            return false;
        }
    }
    return true;
}
// Evaluated by the compiler, so a new row without its text stops the build and costs nothing when
// the program runs.
static_assert(every_row_has_help(), "every row of the option table needs its .help text");

} // namespace

// A view and not a copy: the rows stay in the static array above, so the span and pointers to its
// rows hold for the whole life of the program.
const std::span<const option_row> option_rows(table);

// A linear search for the exact name; attached values and slips such as "-t0.01" or "--Report"
// find nothing here, and nearest_option builds its hints on top of this. Names must be unique,
// since a second row with the same name would never be reached. Callers have to test for null, the
// answer for anything that is not an option.
const option_row* find_option_row(std::string_view argument) {
    for (const option_row& row : option_rows) {
        if (argument == row.name) {
            // The loop variable is a reference, so this is the address of the row in the table.
            // With a copy per step the pointer would dangle as soon as the function returned.
            return &row;
        }
    }
    return nullptr;
}

std::string help_values(const option_row& row) {
    // A fixed text wins over the list of choices. A row with neither, such as -w, gives an empty
    // string, which option_tag takes to mean that only the name is printed.
    if (row.help.values != nullptr) {
        return row.help.values;
    }
    std::string text;
    if (row.help.choices != nullptr) {
        for (const std::string& choice : row.help.choices()) {
            // The text is empty only before the first choice, so the bar goes between choices and
            // not in front: --mode grows from "manual" to "manual|full" to
            // "manual|full|workstation".
            text += (text.empty() ? "" : "|") + choice;
        }
    }
    return text;
}

const char* option_group_title(option_group group) {
    switch (group) {
    case option_group::running:
        return "Running";
    case option_group::results_files:
        return "Results files";
    case option_group::comparing:
        return "Comparing";
    case option_group::fleet_report:
        return "Fleet report";
    // Leaves the switch for the return at the end, which also answers for a value outside the
    // enumerators. With no default label, a compiler can warn when a new group has no case here.
    case option_group::other:
        break;
    }
    return "Other";
}
