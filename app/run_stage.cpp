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

} // namespace

// Doubts about the figures go after the summary, so that they are the last thing read.
void print_run_warnings(std::FILE* out, std::FILE* err, const benchmark* object,
                        const std::string& prefix, std::vector<std::string>* printed) {
    const int count = benchmark_get_warning_count(object);
    if (count > 0) {
        std::fflush(out);
    }
    for (int i = 0; i < count; ++i) {
        const std::string text = prefix + benchmark_get_warning(object, i);
        std::fprintf(err, "morvanic-benchmark: warning: %s\n", text.c_str());
        if (printed != nullptr) {
            printed->push_back(text);
        }
    }
}

void end_run_output(std::FILE* out, bool progress_line) {
    std::fprintf(out, progress_line ? "\n\n" : "\n");
}

benchmark_status run_benchmark_or_report_failure(benchmark* object, std::FILE* out, std::FILE* err,
                                                 bool progress_line) {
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
        if (const char* reason = run_failure_text(status)) {
            std::fprintf(err, "morvanic-benchmark: the run failed: %s\n", reason);
        } else {
            std::fprintf(err, "morvanic-benchmark: the run failed with status %i\n", status);
        }
    }
    return status;
}

benchmark_status run_benchmark_and_print_summary(benchmark* object, std::FILE* out, std::FILE* err,
                                                 bool progress_line) {
    const benchmark_status status =
        run_benchmark_or_report_failure(object, out, err, progress_line);
    if (status != STATUS_OK) {
        return status;
    }
    end_run_output(out, progress_line);
    benchmark_results results{};
    benchmark_get_results(object, &results);
    print_summary(out, results);
    print_run_warnings(out, err, object, "", nullptr);
    return STATUS_OK;
}

benchmark_status run_benchmark_and_print_summary(benchmark* object) {
    return run_benchmark_and_print_summary(object, stdout, stderr);
}
