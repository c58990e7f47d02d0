#include "app/run_stage.h"

#include "report/console_summary.h"

namespace {

const char* run_failure_text(benchmark_status status) {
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

// The cross-check fails before any job, so no progress line is open.
void print_verification_failure(std::FILE* err, const benchmark* object) {
    benchmark_verification verification{};
    benchmark_get_verification(object, &verification);
    const int kernel = verification.differing_kernel;
    std::fprintf(err,
                 "morvanic-benchmark: the optimized build computes different values from the "
                 "reference build, first in pass %i of %i, kernel %i (%s): it is miscompiled or "
                 "built with value-changing flags, so no job runs\n",
                 verification.differing_pass + 1, PASS_COUNT, kernel,
                 kernel >= 1 && kernel <= KERNEL_COUNT ? kernel_names[kernel - 1] : "?");
}

// Runs the benchmark's plan. STATUS_OK on success; otherwise the progress line has been ended
// (when one is open) and the error line has gone to err.
benchmark_status run_benchmark_or_report_failure(benchmark* object, std::FILE* out, std::FILE* err,
                                                 bool progress_line, double time_limit) {
    const benchmark_status status = benchmark_run(object);
    if (status == STATUS_VERIFICATION_FAILED) {
        print_verification_failure(err, object);
        return status;
    }
    if (status != STATUS_OK) {
        // End the progress line so that the error stands on a line of its own.
        if (progress_line) {
            std::fprintf(out, "\n");
            std::fflush(out);
        }
        if (status == STATUS_TIME_LIMIT) {
            std::fprintf(err,
                         "morvanic-benchmark: the run stopped at its time limit: it had not ended "
                         "after %g s (--time-limit), so no report or results file is written\n",
                         time_limit);
        } else if (const char* reason = run_failure_text(status)) {
            std::fprintf(err, "morvanic-benchmark: the run failed: %s\n", reason);
        } else {
            std::fprintf(err, "morvanic-benchmark: the run failed with status %i\n", status);
        }
    }
    return status;
}

} // namespace

benchmark_status run_repetitions_or_report_failure(const std::vector<benchmark*>& repetitions,
                                                   std::FILE* out, std::FILE* err,
                                                   bool progress_line, double time_limit) {
    for (std::size_t i = 0; i < repetitions.size(); ++i) {
        if (i > 0) {
            benchmark_verification verification{};
            benchmark_get_verification(repetitions.front(), &verification);
            benchmark_set_verification(repetitions[i], &verification);
        }
        const benchmark_status status =
            run_benchmark_or_report_failure(repetitions[i], out, err, progress_line, time_limit);
        if (status != STATUS_OK) {
            return status;
        }
    }
    return STATUS_OK;
}

void print_summary_and_warnings(const run_record& record, std::FILE* out, std::FILE* err,
                                bool progress_line) {
    // Ends the progress line and leaves one empty line before the summary.
    std::fprintf(out, progress_line ? "\n\n" : "\n");
    write_summary(record, out);
    // Doubts about the figures go after the summary, so that they are the last thing read.
    if (!record.warnings.empty()) {
        std::fflush(out);
    }
    for (const std::string& warning : record.warnings) {
        std::fprintf(err, "morvanic-benchmark: warning: %s\n", warning.c_str());
    }
}
