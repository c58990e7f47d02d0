#pragma once
// The kernel suite as the engine, the tests and the bench programs see it: each compiled
// instance of the suite is one constant value that holds its name, its entry, its steps and
// its tables. The suite's sources are compiled once per instance, each compilation inside
// its own namespace, so the instances link into one program side by side.

#include "kernels/suite_records.h"

// A timed kernel run that reads less than this share of the time per kernel is timed again.
// A quarter: a run calibrated on an undisturbed reading comes within a few percent of the
// time per kernel, and one that lost the processor now and then still reads more than half
// of it, so a quarter leaves every ordinary run alone; a run whose calibration read four
// times too long (or a timed run of 0 ms) is the failure this catches.
constexpr double SHORTEST_TRUSTED_SHARE = 0.25;
// Each time again grows the groups at least fourfold; four tries bridge a calibration run
// that read up to 256 times too long.
constexpr int MOST_RETIMES = 4;
// The timing again of one kernel in one pass may take at most this many times the time per
// kernel of wall-clock time, counting each run by the longer of what it read and what it
// was planned to take. Four: the MOST_RETIMES runs that an ordinary re-timing sizes to the
// time per kernel each, so on a machine that merely lost the processor during a calibration
// the budget changes nothing; on one where no reading comes out clean (other programs take
// the processor again and again, or the end-of-kernel cost was measured while they held it)
// the kernel costs at most five times its planned time instead of growing its runs up to
// 256-fold per try. The reading it ends with is kept, and the kernel named as not timed
// cleanly.
constexpr double RETIME_BUDGET = 4.0;
// The end-of-kernel correction may remove at most this share of a reading. The calls cost a
// few nanoseconds against a repetition's tens or hundreds, so an undisturbed reading loses
// far less; a correction beyond half means the cost was measured while other programs held
// the processor, and subtracting it would leave a reading far too short or negative (a
// calibration that never ends, a timed run many times too long). Such a reading is kept
// uncorrected and its kernel named as not timed cleanly.
constexpr double LARGEST_CORRECTION_SHARE = 0.5;

// What a suite entry returns.
constexpr int SUITE_COMPLETE = 0;
constexpr int SUITE_OUT_OF_MEMORY = 1; // the suite's records could not be allocated
constexpr int SUITE_STOPPED = 2;       // the deadline passed before the measurement ended

// The run of one kernel: its preparation, if it has one, then repetitions of its body, each
// closed by one end-of-kernel call, until the accounting step ends the run.
using kernel_run_function = void (*)(kernel_space* space, kernel_timing* timing,
                                     suite_params* params);

// A worker thread's whole suite run: all three passes in the calling thread, leaving the 24
// averaged rates in context->result.rates and the kernels it could not time cleanly in
// context->unclean_kernels. SUITE_COMPLETE on success, SUITE_OUT_OF_MEMORY when the suite's
// records could not be allocated, SUITE_STOPPED when context->deadline passed first (the
// rates are then left untouched).
using suite_entry = int (*)(worker_context* context);

struct suite_instance {
    const char* name; // "unoptimized", "optimized <level>"
    // The name of the instruction-set level the instance was compiled for, one of the
    // architecture's levels (platform/processor_features.h); the unoptimized instance and the
    // first optimized one are built for the baseline every processor of it runs.
    const char* isa_level;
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
    // Kernels 1 to 24 in order, each set up afresh before its run; it ends early, with
    // timing->stopped set, once the deadline of params has passed.
    void (*run_kernels)(kernel_space* space, kernel_timing* timing, suite_params* params,
                        const kernel_progress_hook* hook);
    // The groups of a timed kernel run, from the run_time its calibration run took for
    // group_count groups at the calibration's repetition multiplier; the timed run uses the
    // final multiplier.
    int (*calibrated_group_count)(double time_per_kernel, double run_time, int group_count,
                                  int calibration_multiplier, int final_multiplier);
    // A timed run whose time, after the end-of-kernel correction, is not positive or below
    // SHORTEST_TRUSTED_SHARE of the time per kernel: its calibration run lost the processor
    // and read far too long, so it got far too few groups.
    bool (*timed_run_reads_short)(double time_per_kernel, double run_time);
    // The groups of a kernel run again after reading run_time with group_count groups.
    int (*retimed_group_count)(double time_per_kernel, double run_time, int group_count);
    // After a pass's timed run: times every kernel that read short again with the groups its
    // reading asks for, at most MOST_RETIMES times and within RETIME_BUDGET, and leaves
    // not-a-number as the pass rate of a kernel whose run still reads no positive time. A
    // kernel whose tries or budget ran out while time passed, or whose last reading kept its
    // end-of-kernel cost, is added to timing->unclean_kernels. A pass whose kernels read
    // normally is left exactly as it is.
    void (*retime_short_kernels)(kernel_space* space, kernel_timing* timing, suite_params* params,
                                 int pass);
    // The whole measurement on records the caller provides. Once the deadline of params has
    // passed it ends before the next kernel run with timing->stopped set, its rates
    // incomplete.
    void (*run_suite_passes)(kernel_space* space, kernel_timing* timing, suite_params* params,
                             const kernel_progress_hook* hook);
    // The double-to-int conversion of kernels 13 and 14.
    int (*truncate_to_int)(double value);
};

// The optimized instances, one per instruction-set level of the architecture, lowest first
// (suite_optimized is the baseline), and the unoptimized one; each instance's entry is also
// reachable as instance.entry. Only a processor that has a level's instructions may call into
// its instance.
#define MORVANIC_OPTIMIZED_INSTANCE(space, entry_name)                                             \
    namespace space {                                                                              \
    extern const suite_instance instance;                                                          \
    }                                                                                              \
    int entry_name(worker_context* context);
#include "kernels/optimized_instance_list.h"
#undef MORVANIC_OPTIMIZED_INSTANCE

namespace suite_unoptimized {
extern const suite_instance instance;
}
int run_suite_unoptimized(worker_context* context);
