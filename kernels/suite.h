#pragma once
// The kernel suite as the engine, the tests and the bench programs see it: each compiled
// instance of the suite is one constant value that holds its name, its entry, its steps and
// its tables. The suite's sources are compiled once per instance, each compilation inside
// its own namespace, so the instances link into one program side by side.

#include "kernels/suite_records.h"
#include "platform/isa_level.h"

// The run of one kernel: its preparation, if it has one, then repetitions of its body, each
// closed by one end-of-kernel call, until the accounting step ends the run.
using kernel_run_function = void (*)(kernel_space* space, kernel_timing* timing,
                                     suite_params* params);

// A worker thread's whole suite run: all three passes in the calling thread, leaving the 24
// averaged rates in context->result.rates. 0 on success, nonzero when the suite's records
// could not be allocated (the rates are then left untouched).
using suite_entry = int (*)(worker_context* context);

struct suite_instance {
    const char* name; // "unoptimized", "optimized x86-64", "optimized x86-64-v3", ...
    // The instruction-set level the instance was compiled for; the unoptimized one and the
    // first optimized one are built for the baseline every x86-64 processor runs.
    platform::isa_level isa_level;
    suite_entry entry;

    // Loop lengths and base repetition counts ([pass][kernel], kernel 0 unused) and the
    // operations per inner iteration of every kernel.
    const int (*nloops)[KERNEL_SLOT_COUNT];
    const int (*lpass)[KERNEL_SLOT_COUNT];
    const double* number_flops;

    // The steps below the entry, for tests and measurements of single kernels.
    double (*suite_timer)();
    void (*initialise_kernel_data)(kernel_space* space, kernel_timing* timing, int kernel);
    int (*setup_kernel)(kernel_space* space, kernel_timing* timing, int kernel,
                        const kernel_progress_hook* hook);
    int (*end_of_kernel)(kernel_space* space, kernel_timing* timing, suite_params* params,
                         int kernel);
    // kernel_runs[k] is the run of kernel k (1 to 24); slot 0 is null.
    const kernel_run_function* kernel_runs;
    // Kernels 1 to 24 in order, each set up afresh before its run.
    void (*run_kernels)(kernel_space* space, kernel_timing* timing, suite_params* params,
                        const kernel_progress_hook* hook);
    // The groups of a timed kernel run, from the run_time its calibration run took for
    // group_count groups at the calibration's repetition multiplier; the timed run uses the
    // final multiplier.
    int (*calibrated_group_count)(double time_per_kernel, double run_time, int group_count,
                                  int calibration_multiplier, int final_multiplier);
    // The whole measurement on records the caller provides.
    void (*run_suite_passes)(kernel_space* space, kernel_timing* timing, suite_params* params,
                             const kernel_progress_hook* hook);
    // The double-to-int conversion of kernels 13 and 14.
    int (*truncate_to_int)(double value);
};

// The optimized instances, one per instruction-set level, and the unoptimized one. Only a
// processor that has a level's instructions may call into its instance.
namespace suite_optimized {
extern const suite_instance instance; // x86-64
}
namespace suite_optimized_v3 {
extern const suite_instance instance;
}
namespace suite_optimized_v4 {
extern const suite_instance instance;
}
namespace suite_unoptimized {
extern const suite_instance instance;
}

// The entries of the instances, also reachable as instance.entry.
int run_suite_optimized(worker_context* context);
int run_suite_optimized_v3(worker_context* context);
int run_suite_optimized_v4(worker_context* context);
int run_suite_unoptimized(worker_context* context);
