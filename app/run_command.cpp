// A run of the benchmark: echo, destination checks, every repetition, then the summary, the
// reports and the results files of the run record.

#include "app/command.h"
#include "app/echo.h"
#include "app/ignored_arguments.h"
#include "app/output_names.h"
#include "app/print_text.h"
#include "app/progress.h"
#include "app/report_files.h"
#include "app/results_export.h"
#include "app/run_stage.h"
#include "app/standard_output.h"
#include "app/written_files.h"
#include "benchmark/engine.h"
#include "platform/file_system.h"
#include "platform/host_environment.h"
#include "platform/platform.h"
#include "platform/scheduler_facts.h"
#include "report/metrics_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A new object with the command line's settings; null after an error line, with the exit
// status in failure_status.
benchmark_ptr configured_object(const benchmark_params& params, exit_status* failure_status) {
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

// One object per repetition, all set up alike, each with its progress printer; the
// repetitions' progress records live in progress and must outlive the run.
exit_status configured_objects(const benchmark_params& params,
                               std::vector<repetition_progress>& progress,
                               std::vector<benchmark_ptr>* objects) {
    const bool repeated = params.repeat_count > 0;
    progress.resize(repeated ? params.repeat_count : 1);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        exit_status failure_status = EXIT_STATUS_FAILED;
        objects->push_back(configured_object(params, &failure_status));
        if (!objects->back()) {
            return failure_status;
        }
        progress[i] = repetition_progress{static_cast<int>(i), params.repeat_count};
        progress_callback printer{nullptr, print_progress};
        if (!params.show_progress) {
            printer = progress_callback{nullptr, nullptr};
        } else if (repeated) {
            printer = progress_callback{&progress[i], print_repetition_progress};
        }
        benchmark_set_callback(objects->back().get(), &printer);
    }
    return EXIT_STATUS_OK;
}

// Minutes of measurement are worth nothing if the results cannot be kept: every destination
// is checked before the first job.
bool destinations_writable(const benchmark_params& params,
                           const results_directory_target& directory_target) {
    if (check_report_destinations(params.report_name) != STATUS_OK) {
        return false;
    }
    if (params.json_file != nullptr && check_results_destination(params.json_file) != STATUS_OK) {
        return false;
    }
    if (params.metrics_file != nullptr &&
        check_record_destination("metrics file", params.metrics_file) != STATUS_OK) {
        return false;
    }
    return params.results_dir == nullptr || check_results_directory(directory_target) == STATUS_OK;
}

// The reports and the results files of the record; EXIT_STATUS_FAILED when one is not
// written, after trying them all.
exit_status write_outputs(const run_record& record, const benchmark_params& params,
                          const results_directory_target& directory_target) {
    exit_status status = EXIT_STATUS_OK;
    if (write_report_files(record, params.report_name, REPORT_LOCK_PATIENCE, note_written_file) !=
        STATUS_OK) {
        status = EXIT_STATUS_FAILED;
    }
    if (params.json_file != nullptr) {
        if (write_results_file(params.json_file, record) == STATUS_OK) {
            note_written_file(params.json_file);
        } else {
            status = EXIT_STATUS_FAILED;
        }
    }
    if (params.metrics_file != nullptr) {
        if (write_record_output("metrics file", params.metrics_file, metrics_file_writer, record) ==
            STATUS_OK) {
            note_written_file(params.metrics_file);
        } else {
            status = EXIT_STATUS_FAILED;
        }
    }
    if (params.results_dir != nullptr) {
        std::string written;
        if (write_results_file_into(directory_target, record, &written) == STATUS_OK) {
            note_written_file(written);
            errno = 0;
            print_text(stdout, "Results file: %s\n", written.c_str());
            note_standard_output_state();
        } else {
            status = EXIT_STATUS_FAILED;
        }
    }
    return status;
}

} // namespace

// May throw std::bad_alloc, but never while a worker thread runs (the engine joins its threads
// before it returns, and reports its own memory failures).
exit_status run_command(const command_line& line) {
    const benchmark_params& params = line.outcome.params;
    if (!outputs_are_distinct(params)) {
        return EXIT_STATUS_BAD_INPUT;
    }
    // The limit counts from here, so that it bounds the whole run, its checks included.
    const double deadline =
        params.time_limit > 0.0 ? benchmark_clock_seconds() + params.time_limit : 0.0;
    std::vector<repetition_progress> progress;
    std::vector<benchmark_ptr> objects;
    if (const exit_status status = configured_objects(params, progress, &objects);
        status != EXIT_STATUS_OK) {
        return status;
    }
    std::vector<benchmark*> runs;
    for (const benchmark_ptr& object : objects) {
        benchmark_set_deadline(object.get(), deadline);
        runs.push_back(object.get());
    }

    benchmark_info info{};
    benchmark_get_info(runs.front(), &info);
    errno = 0;
    print_parameter_echo(stdout, params, info);
    note_standard_output_state();
    // Right after the echo and before anything is measured, so that a mistyped option can be
    // put right at once.
    warn_about_ignored_arguments(line, ignored_because::not_an_option);

    // Where the run runs, for the results file and the name --results-dir gives it.
    const std::time_t started = std::time(nullptr);
    results_directory_target directory_target;
    directory_target.host = platform::host_name();
    if (params.results_dir != nullptr) {
        directory_target.directory = params.results_dir;
        directory_target.process_id = platform::process_id();
        platform::utc_time(started, &directory_target.start_utc);
    }
    if (!destinations_writable(params, directory_target)) {
        return EXIT_STATUS_FAILED;
    }

    run_context context;
    context.given = run_settings{params.execution_mode, params.time_per_kernel, params.core_count,
                                 params.comment ? params.comment : ""};
    context.host = directory_target.host;
    context.scheduler = platform::read_scheduler_facts();
    context.label = params.label != nullptr ? params.label : "";
    context.start_time = utc_time_text(started);
    context.repeated = params.repeat_count > 0;
    const auto start = std::chrono::steady_clock::now();
    const benchmark_status status = run_repetitions_or_report_failure(
        runs, stdout, stderr, params.show_progress, params.time_limit);
    if (status == STATUS_TIME_LIMIT) {
        return EXIT_STATUS_TIME_LIMIT; // measured in part: nothing is written
    }
    if (status != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    context.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Every output reads this record: the summary and reports show the median repetition,
    // the results file holds them all.
    const run_record record =
        record_run(context, std::vector<const benchmark*>(runs.begin(), runs.end()));
    print_summary_and_warnings(record, stdout, stderr, params.show_progress);
    return write_outputs(record, params, directory_target);
}
