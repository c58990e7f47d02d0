#pragma once
// The two compiled instances of the kernel suite, side by side, so that a test can run the
// same checks on both and compare their results.

#include "kernels/kernel_runs.h"
#include "kernels/suite.h"

struct suite_instance {
    const char* name;
    void (*initialise_kernel_data)(kernel_space*, kernel_timing*, int);
    int (*setup_kernel)(kernel_space*, kernel_timing*, int, const kernel_progress_hook*);
    int (*end_of_kernel)(kernel_space*, kernel_timing*, suite_params*, int);
    double (*suite_timer)();
    void (*run_kernels)(kernel_space*, kernel_timing*, suite_params*, const kernel_progress_hook*);
    const kernel_run_function* kernel_runs;
    int (*truncate_to_int)(double);
};

inline const suite_instance suite_instances[2] = {
    {"optimized", suite_optimized::initialise_kernel_data, suite_optimized::setup_kernel,
     suite_optimized::end_of_kernel, suite_optimized::suite_timer, suite_optimized::run_kernels,
     suite_optimized::kernel_runs, suite_optimized::truncate_to_int},
    {"unoptimized", suite_unoptimized::initialise_kernel_data, suite_unoptimized::setup_kernel,
     suite_unoptimized::end_of_kernel, suite_unoptimized::suite_timer,
     suite_unoptimized::run_kernels, suite_unoptimized::kernel_runs,
     suite_unoptimized::truncate_to_int},
};

// The timing fields that the set-up step would leave for kernel k in pass p.
inline void prepare_timing(kernel_timing* timing, int pass, int kernel) {
    timing->pass_index = pass;
    timing->loop_length = suite_optimized::nloops[pass][kernel];
    timing->k16_loop_length = suite_optimized::nloops[pass][16];
    timing->flops_per_iteration = suite_optimized::number_flops[kernel];
}
