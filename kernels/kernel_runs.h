#pragma once
// The 24 kernel runs of the suite, one function per kernel. A kernel run is the kernel's
// preparation, if it has one, followed by repetitions of its body, each repetition closed
// by one end_of_kernel call, until the accounting step ends the run. run_kernels calls them
// in order after each kernel's setup_kernel; tests call them one at a time.

#include "kernels/suite.h"

using kernel_run_function = void (*)(kernel_space* space, kernel_timing* timing,
                                     suite_params* params);

// kernel_runs[k] is the run of kernel k (1 to 24); slot 0 is null. truncate_to_int is the
// double-to-int conversion of kernels 13 and 14.
#define MORVANIC_DECLARE_KERNEL_RUNS(instance)                                                     \
    namespace instance {                                                                           \
    extern const kernel_run_function kernel_runs[25];                                              \
    int truncate_to_int(double value);                                                             \
    void run_kernel_01(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_02(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_03(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_04(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_05(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_06(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_07(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_08(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_09(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_10(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_11(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_12(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_13(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_14(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_15(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_16(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_17(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_18(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_19(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_20(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_21(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_22(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_23(kernel_space*, kernel_timing*, suite_params*);                              \
    void run_kernel_24(kernel_space*, kernel_timing*, suite_params*);                              \
    }

MORVANIC_DECLARE_KERNEL_RUNS(suite_optimized)
MORVANIC_DECLARE_KERNEL_RUNS(suite_unoptimized)

// Within the kernel sources (compiled once per instance): the end of one repetition.
#ifdef SUITE_NAMESPACE
namespace SUITE_NAMESPACE {
// Closes a repetition with the accounting step and tells whether the run goes on. The step
// is in another translation unit and the libraries are built without link-time
// optimisation, so the compiler must assume that it reads and changes the whole data
// space: every repetition's stores happen before it, and nothing the body computes can be
// carried over from one repetition to the next.
inline bool next_repetition(kernel_space* space, kernel_timing* timing, suite_params* params,
                            int kernel) {
    end_of_kernel(space, timing, params, kernel);
    return timing->repetition_count < timing->group_repetitions;
}
} // namespace SUITE_NAMESPACE
#endif
