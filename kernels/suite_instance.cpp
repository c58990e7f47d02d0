// The value that stands for this compiled instance of the suite.

#include "kernels/suite_internal.h"

namespace SUITE_NAMESPACE {

const suite_instance instance = {
    SUITE_DISPLAY_NAME,
    SUITE_ISA_LEVEL,
    SUITE_ENTRY,
    nloops,
    lpass,
    number_flops,
    suite_timer,
    initialise_kernel_data,
    setup_kernel,
    end_of_kernel,
    kernel_runs,
    run_kernels,
    calibrated_group_count,
    timed_run_reads_short,
    retimed_group_count,
    retime_short_kernels,
    run_suite_passes,
    truncate_to_int,
};

} // namespace SUITE_NAMESPACE
