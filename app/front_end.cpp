#include "app/front_end.h"

#include "app/echo.h"
#include "app/fleet_report_command.h"
#include "app/ignored_arguments.h"
#include "app/options.h"
#include "app/output_names.h"
#include "app/print_text.h"
#include "app/progress.h"
#include "app/report_files.h"
#include "app/results_comparison.h"
#include "app/results_export.h"
#include "app/run_stage.h"
#include "app/standard_output.h"
#include "app/version_line.h"
#include "benchmark/engine.h"
#include "platform/console_text.h"
#include "platform/file_system.h"
#include "platform/host_environment.h"
#include "platform/platform.h"
#include "platform/scheduler_facts.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A new object with the command line's settings; null after an error line, with the exit
// status in failure_status.
benchmark_ptr configured_object(const benchmark_params& params, int* failure_status) {
    *failure_status = EXIT_STATUS_FAILED;
    benchmark_ptr object(benchmark_create());
    if (!object) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the benchmark\n");
        return nullptr;
    }
    if (params.isa && benchmark_set_isa(object.get(), *params.isa) != STATUS_OK) {
        benchmark_info info{};
        benchmark_get_info(object.get(), &info);
        std::fprintf(stderr,
                     "morvanic-benchmark: option --isa %s: this processor or its operating "
                     "system cannot run that level (its highest is %s)\n",
                     platform::isa_level_name(*params.isa), info.optimized_isa);
        *failure_status = EXIT_STATUS_BAD_INPUT;
        return nullptr;
    }
    // The parser has already refused the values that the setters would report.
    benchmark_set_time(object.get(), params.time_per_kernel);
    benchmark_set_cores(object.get(), params.core_count);
    benchmark_set_mode(object.get(), params.execution_mode);
    if (benchmark_set_comment(object.get(), params.comment) == STATUS_OUT_OF_MEMORY) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the comment\n");
        return nullptr;
    }
    return object;
}

// One warning line about the arguments that parsing ignored, if any. Standard output is
// flushed first, so that on a shared terminal or file the line follows what came before it.
void warn_about_ignored_arguments(const parse_outcome& outcome, int argc, const char* const* argv,
                                  ignored_because reason) {
    if (outcome.ignored_from == 0) {
        return;
    }
    std::fflush(stdout);
    note_standard_output_state();
    print_text(stderr, "morvanic-benchmark: warning: %s\n",
               ignored_arguments_warning(argc, argv, outcome.ignored_from, reason).c_str());
}

int print_version() {
    benchmark_ptr object(benchmark_create());
    if (!object) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the benchmark\n");
        return EXIT_STATUS_FAILED;
    }
    benchmark_info info{};
    benchmark_get_info(object.get(), &info);
    std::printf("%s\n", version_line(info, benchmark_get_build()).c_str());
    note_standard_output_state();
    return EXIT_STATUS_OK;
}

// The stages in order; may throw std::bad_alloc, but never while a worker thread runs
// (the engine joins its threads before it returns, and reports its own memory failures).
int run_stages(int argc, const char* const* argv) {
    parse_outcome outcome = parse_options(argc, argv);
    if (outcome.action == parse_action::show_usage) {
        std::printf("%s", usage_text);
        return EXIT_STATUS_OK;
    }
    if (outcome.action == parse_action::show_version) {
        return print_version();
    }
    if (outcome.action == parse_action::compare) {
        warn_about_ignored_arguments(outcome, argc, argv, ignored_because::after_compare_files);
        return compare_results_files(outcome.baseline_file, outcome.new_file, stdout, stderr);
    }
    if (outcome.action == parse_action::bad_input) {
        print_text(stderr, "morvanic-benchmark: %s\n", outcome.error.c_str());
        return EXIT_STATUS_BAD_INPUT;
    }
    if (outcome.action == parse_action::fleet_report) {
        warn_about_ignored_arguments(outcome, argc, argv, ignored_because::not_an_option);
        fleet_request request;
        request.inputs.assign(outcome.report_inputs.begin(), outcome.report_inputs.end());
        request.report_name =
            outcome.report_name_given ? outcome.params.report_name : DEFAULT_FLEET_REPORT_NAME;
        request.baseline_file = outcome.fleet_baseline != nullptr ? outcome.fleet_baseline : "";
        request.fail_below = outcome.fail_below;
        request.group_by = outcome.group_by;
        request.previous_inputs.assign(outcome.previous_inputs.begin(),
                                       outcome.previous_inputs.end());
        request.fail_below_previous = outcome.fail_below_previous;
        request.verdict_file = outcome.verdict_file != nullptr ? outcome.verdict_file : "";
        request.fail_on_optimized = outcome.fail_on_optimized;
        return draw_fleet_report(request, stdout, stderr);
    }
    const benchmark_params& params = outcome.params;
    if (!outputs_are_distinct(params)) {
        return EXIT_STATUS_BAD_INPUT;
    }

    // One object per repetition, all set up alike.
    const bool repeated = params.repeat_count > 0;
    std::vector<benchmark_ptr> objects;
    std::vector<repetition_progress> repetitions(repeated ? params.repeat_count : 1);
    for (std::size_t i = 0; i < repetitions.size(); ++i) {
        int failure_status = EXIT_STATUS_FAILED;
        objects.push_back(configured_object(params, &failure_status));
        if (!objects.back()) {
            return failure_status;
        }
        repetitions[i] = repetition_progress{static_cast<int>(i), params.repeat_count};
        progress_callback printer{nullptr, print_progress};
        if (!params.show_progress) {
            printer = progress_callback{nullptr, nullptr};
        } else if (repeated) {
            printer = progress_callback{&repetitions[i], print_repetition_progress};
        }
        benchmark_set_callback(objects.back().get(), &printer);
    }
    std::vector<benchmark*> runs;
    for (const benchmark_ptr& object : objects) {
        runs.push_back(object.get());
    }

    benchmark_info info{};
    benchmark_get_info(runs.front(), &info);
    errno = 0;
    print_parameter_echo(stdout, params, info);
    note_standard_output_state();
    // Right after the echo and before anything is measured, so that a mistyped option can be
    // put right at once.
    warn_about_ignored_arguments(outcome, argc, argv, ignored_because::not_an_option);

    // Minutes of measurement are worth nothing if the results cannot be kept.
    if (check_report_destinations(params.report_name) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    if (params.json_file != nullptr && check_results_destination(params.json_file) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    // Where the run runs, for the results file and the name --results-dir gives it.
    const std::time_t started = std::time(nullptr);
    results_directory_target directory_target;
    directory_target.host = platform::host_name();
    if (params.results_dir != nullptr) {
        directory_target.directory = params.results_dir;
        directory_target.process_id = platform::process_id();
        platform::utc_time(started, &directory_target.start_utc);
        if (check_results_directory(directory_target) != STATUS_OK) {
            return EXIT_STATUS_FAILED;
        }
    }

    run_context context;
    context.given = run_settings{params.execution_mode, params.time_per_kernel, params.core_count,
                                 params.comment ? params.comment : ""};
    context.host = directory_target.host;
    context.scheduler = platform::read_scheduler_facts();
    context.label = params.label != nullptr ? params.label : "";
    context.start_time = utc_time_text(started);
    context.repeated = repeated;
    const auto start = std::chrono::steady_clock::now();
    if (run_repetitions_or_report_failure(runs, stdout, stderr, params.show_progress) !=
        STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    context.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Every output reads this record: the summary and reports show the median repetition,
    // the results file holds them all.
    const run_record record =
        record_run(context, std::vector<const benchmark*>(runs.begin(), runs.end()));
    print_summary_and_warnings(record, stdout, stderr, params.show_progress);
    int status = EXIT_STATUS_OK;
    if (write_report_files(record, params.report_name) != STATUS_OK) {
        status = EXIT_STATUS_FAILED;
    }
    if (params.json_file != nullptr && write_results_file(params.json_file, record) != STATUS_OK) {
        status = EXIT_STATUS_FAILED;
    }
    if (params.results_dir != nullptr) {
        std::string written;
        if (write_results_file_into(directory_target, record, &written) == STATUS_OK) {
            errno = 0;
            print_text(stdout, "Results file: %s\n", written.c_str());
            note_standard_output_state();
        } else {
            status = EXIT_STATUS_FAILED;
        }
    }
    return status;
}

// Runs the stages with memory exhaustion turned into an error line, then reports a failure
// of standard output.
template <typename Stages> int run_guarded(Stages&& stages) {
    int status = EXIT_STATUS_FAILED;
    try {
        status = stages();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory\n");
        status = EXIT_STATUS_FAILED;
    }
    if (const int reason = standard_output_failure()) {
        std::fprintf(stderr, "morvanic-benchmark: cannot write to standard output: %s\n",
                     std::strerror(reason));
        if (status == EXIT_STATUS_OK) {
            status = EXIT_STATUS_FAILED;
        }
    }
    return status;
}

} // namespace

int run_front_end(int argc, const char* const* argv) {
    return run_guarded([&] { return run_stages(argc, argv); });
}

int run_program(int argc, char** argv) {
    platform::report_oversized_writes_as_errors();
    return run_guarded([&] {
        const std::vector<std::string> arguments = platform::utf8_arguments(argc, argv);
        std::vector<const char*> pointers;
        pointers.reserve(arguments.size());
        for (const std::string& argument : arguments) {
            pointers.push_back(argument.c_str());
        }
        return run_stages(static_cast<int>(pointers.size()), pointers.data());
    });
}
