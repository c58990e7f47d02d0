#pragma once
// Command-line options of the front end.

#include "benchmark/engine.h"
#include "records/run_settings.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asks for, with the defaults of a plain run.
struct benchmark_params {
    const char* report_name = "morvanic-benchmark-report"; // the argument itself, not copied
    double time_per_kernel = DEFAULT_TIME_PER_KERNEL;      // seconds
    ::execution_mode execution_mode = MODE_FULL;
    int core_count = 0;              // 0: all logical processors
    const char* comment = nullptr;   // none unless -c is given
    const char* json_file = nullptr; // --export-json: the results file, none by default
    int repeat_count = 0;            // --repeat: runs of the whole plan; 0 when not given
    // --results-dir: a directory that receives the results file under a name of its own.
    const char* results_dir = nullptr;
    bool show_progress = true; // --no-progress turns the progress line off
    // --label: the operator's name for the machine, stored in the results file; none by default.
    const char* label = nullptr;
    // --metrics: the figures for Prometheus (a run's, or the fleet report's); none by default.
    const char* metrics_file = nullptr;
    // The level of the optimized instance that --isa forces; none for auto, the highest the
    // machine runs.
    std::optional<platform::isa_level> isa;
    // --time-limit: seconds from the start of the run after which it stops unfinished; 0: none.
    double time_limit = 0.0;
};

enum class parse_action {
    run,          // go on with the parsed parameters
    show_usage,   // -h or --help: print the usage text and exit 0
    show_version, // --version: print the version line and exit 0
    compare,      // --compare: compare two results files, no run
    fleet_report, // --report: draw the fleet report of many results files, no run
    bad_input,    // a value is missing or out of range: error line, exit 2
};

struct parse_outcome {
    parse_action action = parse_action::run;
    benchmark_params params;
    std::string error;                   // one line, without a line end, for bad_input
    const char* baseline_file = nullptr; // the two files of compare
    const char* new_file = nullptr;
    // --report: the results files and directories, and how to judge them.
    std::vector<const char*> report_inputs;
    bool report_name_given = false;       // -o was given
    const char* fleet_baseline = nullptr; // --baseline; none: the fleet median
    double fail_below = 0.0;              // --fail-below; 0 when not given
    bool fail_on_optimized = false;       // --fail-on optimized
    const char* group_by = "model";       // --group-by: model, partition or none
    // --previous: earlier results files and directories, each machine's own past.
    std::vector<const char*> previous_inputs;
    double fail_below_previous = 0.0;           // --fail-below-previous; 0 when not given
    double fail_below_history = 0.0;            // --fail-below-history; 0 when not given
    const char* verdict_file = nullptr;         // --verdict: the machines' verdicts as JSON
    const char* reference_file = nullptr;       // --reference: expected scores per group
    const char* write_reference_file = nullptr; // --write-reference: the groups' medians
    // Index in argv of the first argument that parsing ignored, with all after it: the first
    // one that is no option (run), or the first after the two files of --compare. 0: none.
    int ignored_from = 0;
};

// Largest -j value accepted: far above any real machine, low enough that a typing slip does
// not start a million threads.
constexpr long MAX_CORE_COUNT_OPTION = 4096;
// --repeat accepts this many runs of the whole plan.
constexpr long MIN_REPEAT_COUNT = 1;
constexpr long MAX_REPEAT_COUNT = 100;
// --label: the longest label, in bytes (as long as a comment).
constexpr std::size_t MAX_LABEL_BYTES = 127;

// Parses the arguments after the program name by walking the rows of app/option_table.h.
// Options are whole arguments; the first argument that is no option ends parsing, and
// ignored_from says where, as it does after an option that ends parsing (--compare).
parse_outcome parse_options(int argc, const char* const* argv);

// The seven lines printed by -h and --help, made from the rows' usage lines.
std::string usage_text();

// What -h and --help print on standard error after the usage text: every option it does not
// list, by group, one line each with its values and default, made from the rows' help.
std::string other_options_text();
