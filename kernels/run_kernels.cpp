// The kernel sequence: kernels 1 to 24 in order, each set up afresh and then run for as many
// repetitions as the accounting step asks.

#include "kernels/suite_internal.h"

namespace SUITE_NAMESPACE {

const kernel_run_function kernel_runs[KERNEL_SLOT_COUNT] = {
    nullptr,       run_kernel_01, run_kernel_02, run_kernel_03, run_kernel_04,
    run_kernel_05, run_kernel_06, run_kernel_07, run_kernel_08, run_kernel_09,
    run_kernel_10, run_kernel_11, run_kernel_12, run_kernel_13, run_kernel_14,
    run_kernel_15, run_kernel_16, run_kernel_17, run_kernel_18, run_kernel_19,
    run_kernel_20, run_kernel_21, run_kernel_22, run_kernel_23, run_kernel_24,
};

void run_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,
                 const kernel_progress_hook* hook) {
    for (int kernel = 1; kernel <= KERNEL_COUNT; ++kernel) {
        if (deadline_passed(timing, params)) {
            return;
        }
        setup_kernel(space, timing, kernel, hook);
        kernel_runs[kernel](space, timing, params);
    }
}

} // namespace SUITE_NAMESPACE
