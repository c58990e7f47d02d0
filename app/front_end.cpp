#include "app/front_end.h"

#include "app/console_text.h"
#include "app/echo.h"
#include "app/options.h"
#include "app/progress.h"
#include "app/report_files.h"
#include "app/run_stage.h"
#include "app/standard_output.h"
#include "benchmark/benchmark.h"
#include "platform/console_text.h"
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The stages in order; may throw std::bad_alloc, but never while a worker thread runs
// (the engine joins its threads before it returns, and reports its own memory failures).
int run_stages(int argc, const char* const* argv) {
    parse_outcome outcome = parse_options(argc, argv);
    if (outcome.action == parse_action::show_usage) {
        std::printf("%s", usage_text);
        return EXIT_STATUS_OK;
    }
    if (outcome.action == parse_action::bad_input) {
        print_text(stderr, "morvanic-benchmark: %s\n", outcome.error.c_str());
        return EXIT_STATUS_BAD_INPUT;
    }
    const benchmark_params& params = outcome.params;

    benchmark_ptr object(benchmark_create());
    if (!object) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the benchmark\n");
        return EXIT_STATUS_FAILED;
    }
    // The parser has already refused the values that the setters would report.
    benchmark_set_time(object.get(), params.time_per_kernel);
    benchmark_set_cores(object.get(), params.core_count);
    benchmark_set_mode(object.get(), params.execution_mode);
    if (benchmark_set_comment(object.get(), params.comment) == STATUS_OUT_OF_MEMORY) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the comment\n");
        return EXIT_STATUS_FAILED;
    }
    progress_callback printer{nullptr, print_progress};
    benchmark_set_callback(object.get(), &printer);

    benchmark_info info{};
    benchmark_get_info(object.get(), &info);
    errno = 0;
    print_parameter_echo(stdout, params, info);
    note_standard_output_state();

    // Minutes of measurement are worth nothing if the results cannot be kept.
    if (check_report_destinations(params.report_name) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    if (run_benchmark_and_print_summary(object.get()) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    if (write_report_files(object.get(), params.report_name) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    return EXIT_STATUS_OK;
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
