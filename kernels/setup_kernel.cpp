// The set-up that precedes every kernel run: parameters from the tables, progress report,
// fresh data, then the start stamp, so that neither the report nor the refill is timed.

#include "kernels/suite_internal.h"

namespace SUITE_NAMESPACE {

int setup_kernel(kernel_space* space, kernel_timing* timing, int kernel,
                 const kernel_progress_hook* hook) {
    const int pass = timing->pass_index;
    timing->loop_length = nloops[pass][kernel];
    // The initialisation builds kernel 16's search tables before every kernel, so it needs
    // kernel 16's loop length whichever kernel is set up.
    timing->k16_loop_length = nloops[pass][16];
    timing->flops_per_iteration = number_flops[kernel];
    timing->group_repetitions = lpass[pass][kernel] * timing->repetition_multiplier;
    timing->repetition_count = 0;

    invoke_progress_hook(hook, kernel, pass);
    initialise_kernel_data(space, timing, kernel);

    if (timing->group_count == 0) {
        timing->start_time = suite_timer();
    }
    return 0;
}

} // namespace SUITE_NAMESPACE
