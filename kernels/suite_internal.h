#pragma once
// Private to the suite's sources, which are compiled once per instance with SUITE_NAMESPACE
// naming the instance's namespace, SUITE_ENTRY its entry, SUITE_DISPLAY_NAME its name and
// SUITE_ISA_LEVEL its instruction-set level: the functions and tables that the instance
// value gathers, and the helpers the kernels share.

#ifndef SUITE_NAMESPACE
#error "the suite's sources are compiled with SUITE_NAMESPACE set"
#endif

#include "kernels/suite.h"

namespace SUITE_NAMESPACE {

extern const int nloops[PASS_COUNT][KERNEL_SLOT_COUNT];
extern const int lpass[PASS_COUNT][KERNEL_SLOT_COUNT];
extern const double number_flops[KERNEL_SLOT_COUNT];
extern const kernel_run_function kernel_runs[KERNEL_SLOT_COUNT];

double suite_timer();
void invoke_progress_hook(const kernel_progress_hook* hook, int kernel, int pass);
int setup_kernel(kernel_space* space, kernel_timing* timing, int kernel,
                 const kernel_progress_hook* hook);
void initialise_kernel_data(kernel_space* space, kernel_timing* timing, int kernel);
void fill_random_indices(kernel_space* space, kernel_timing* timing);
int end_of_kernel(kernel_space* space, kernel_timing* timing, suite_params* params, int kernel);
void run_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,
                 const kernel_progress_hook* hook);
int calibrated_group_count(double time_per_kernel, double run_time, int group_count,
                           int calibration_multiplier, int final_multiplier);
bool timed_run_reads_short(double time_per_kernel, double run_time);
int retimed_group_count(double time_per_kernel, double run_time, int group_count);
void retime_short_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,
                          int pass);
void run_suite_passes(kernel_space* space, kernel_timing* timing, suite_params* params,
                      const kernel_progress_hook* hook);
int truncate_to_int(double value);

void run_kernel_01(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_02(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_03(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_04(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_05(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_06(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_07(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_08(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_09(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_10(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_11(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_12(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_13(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_14(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_15(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_16(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_17(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_18(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_19(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_20(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_21(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_22(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_23(kernel_space*, kernel_timing*, suite_params*);
void run_kernel_24(kernel_space*, kernel_timing*, suite_params*);

// Whether the measurement is to stop: the deadline, when there is one, has passed. Checked
// between kernel runs, so a stop comes at most one kernel run late; once true it stays true.
inline bool deadline_passed(kernel_timing* timing, const suite_params* params) {
    if (!timing->stopped && params->deadline > 0.0 && suite_timer() >= params->deadline) {
        timing->stopped = true;
    }
    return timing->stopped;
}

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
