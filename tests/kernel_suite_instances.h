#pragma once
// The compiled instances of the kernel suite, side by side, so that a test can run the same
// checks on each and compare their results.

#include "kernels/suite.h"

#include <functional>

inline const std::reference_wrapper<const suite_instance> suite_instances[] = {
    suite_optimized::instance,
    suite_unoptimized::instance,
};

// The timing fields that the set-up step would leave for kernel k in pass p.
inline void prepare_timing(kernel_timing* timing, int pass, int kernel) {
    const suite_instance& tables = suite_optimized::instance;
    timing->pass_index = pass;
    timing->loop_length = tables.nloops[pass][kernel];
    timing->k16_loop_length = tables.nloops[pass][16];
    timing->flops_per_iteration = tables.number_flops[kernel];
}
