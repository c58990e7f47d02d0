#include "app/front_end.h"

#include "app/echo.h"
#include "app/options.h"
#include "app/progress.h"
#include "app/report_files.h"
#include "app/run_stage.h"
#include "benchmark/benchmark.h"

#include <cstdio>

int run_front_end(int argc, const char* const* argv) {
    parse_outcome outcome = parse_options(argc, argv);
    if (outcome.action == parse_action::show_usage) {
        std::printf("%s", usage_text);
        return EXIT_STATUS_OK;
    }
    if (outcome.action == parse_action::bad_input) {
        std::fprintf(stderr, "morvanic-benchmark: %s\n", outcome.error.c_str());
        return EXIT_STATUS_BAD_INPUT;
    }
    const benchmark_params& params = outcome.params;

    benchmark_ptr object(benchmark_create());
    if (!object) {
        std::fprintf(stderr, "morvanic-benchmark: not enough memory for the benchmark\n");
        return EXIT_STATUS_FAILED;
    }
    if (params.isa && benchmark_set_isa(object.get(), *params.isa) != STATUS_OK) {
        benchmark_info info{};
        benchmark_get_info(object.get(), &info);
        std::fprintf(stderr,
                     "morvanic-benchmark: option --isa %s: this processor or its operating "
                     "system cannot run that level (its highest is %s)\n",
                     platform::isa_level_name(*params.isa), info.optimized_isa);
        return EXIT_STATUS_BAD_INPUT;
    }
    // The parser has already refused the values that the setters would report.
    benchmark_set_time(object.get(), params.time_per_kernel);
    benchmark_set_cores(object.get(), params.core_count);
    benchmark_set_mode(object.get(), params.execution_mode);
    benchmark_set_comment(object.get(), params.comment);
    progress_callback printer{nullptr, print_progress};
    benchmark_set_callback(object.get(), &printer);

    benchmark_info info{};
    benchmark_get_info(object.get(), &info);
    print_parameter_echo(stdout, params, info);

    if (run_benchmark_and_print_summary(object.get()) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    if (write_report_files(object.get(), params.report_name) != STATUS_OK) {
        return EXIT_STATUS_FAILED;
    }
    return EXIT_STATUS_OK;
}
