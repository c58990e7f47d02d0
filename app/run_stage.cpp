#include "app/run_stage.h"

#include "app/summary.h"

namespace {

const char* run_failure_text(int status) {
    switch (status) {
    case STATUS_THREAD_START_FAILED:
        return "a worker thread could not be started";
    case STATUS_SUITE_FAILED:
        return "a suite run could not allocate its memory";
    case STATUS_ALREADY_RUN:
        return "the benchmark has already run";
    case STATUS_OUT_OF_MEMORY:
        return "not enough memory";
    default:
        return nullptr;
    }
}

} // namespace

int run_benchmark_and_print_summary(benchmark* object, std::FILE* out, std::FILE* err) {
    int status = benchmark_run(object);
    if (status != STATUS_OK) {
        // End the progress line so that the error stands on a line of its own.
        std::fprintf(out, "\n");
        std::fflush(out);
        if (const char* reason = run_failure_text(status)) {
            std::fprintf(err, "morvanic-benchmark: the run failed: %s\n", reason);
        } else {
            std::fprintf(err, "morvanic-benchmark: the run failed with status %i\n", status);
        }
        return status;
    }
    // Ends the progress line and leaves one empty line before the summary.
    std::fprintf(out, "\n\n");
    benchmark_results results{};
    benchmark_get_results(object, &results);
    print_summary(out, results);
    return STATUS_OK;
}

int run_benchmark_and_print_summary(benchmark* object) {
    return run_benchmark_and_print_summary(object, stdout, stderr);
}
