// The suite driver, the body of one worker thread: measures the cost of the end-of-kernel
// step, then calibrates and times the 24 kernels in three passes and hands back the mean of
// the three pass rates of every kernel.

#include "kernels/suite_internal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace SUITE_NAMESPACE {

namespace {

// Repetition multipliers of the three passes; the short loops of the later passes need
// more repetitions to run as long as the long loops of pass 0.
constexpr int pass_multipliers[PASS_COUNT] = {1, 2, 8};

// The shortest kernel run that the millisecond clock measures well enough to calibrate on,
// and the time assumed for a kernel that stays below it.
constexpr double shortest_usable_run = 0.001;
constexpr double assumed_short_run = 0.0008;

// The overhead measurement grows its repetitions tenfold or twofold; never past the int range.
int grown_repetitions(int repetitions, int factor) {
    const std::int64_t grown = static_cast<std::int64_t>(repetitions) * factor;
    return grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
}

// The seconds one end-of-kernel call takes: call it for kernel 0 until the calls last more
// than 0.2 s or twenty measurements have been made, then divide by the last call count.
void measure_timer_overhead(kernel_space* space, kernel_timing* timing, suite_params* params) {
    timing->calibration_tries = -20;
    timing->group_counts[0][0] = 1;
    timing->group_repetitions = 1000;
    timing->pass_index = 0;

    double total = 0.0;
    for (;;) {
        timing->start_time = suite_timer();
        timing->repetition_count = 0;
        timing->group_count = 0;
        ++timing->calibration_tries;
        while (timing->repetition_count < timing->group_repetitions) {
            end_of_kernel(space, timing, params, 0);
        }
        total = suite_timer() - timing->start_time;
        timing->timer_overhead = total;
        if (total > 0.2 || timing->calibration_tries >= 0 || deadline_passed(timing, params)) {
            break;
        }
        const int factor = total < params->time_per_kernel / 50 ? 10 : 2;
        timing->group_repetitions = grown_repetitions(timing->group_repetitions, factor);
    }
    timing->timer_overhead = total / timing->group_repetitions;
}

// Repeats the kernel sequence with growing repetition counts until every kernel runs at
// least a millisecond (or twenty tries have been made). Leaves each kernel's calibration
// time in run_times and its groups in group_counts.
void calibrate_pass(kernel_space* space, kernel_timing* timing, suite_params* params, int pass) {
    timing->calibration_tries = -20;
    timing->repetition_multiplier = 2 * pass_multipliers[pass];
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        timing->group_counts[pass][k] = 1;
    }
    do {
        ++timing->calibration_tries;
        timing->repetition_multiplier *= 2;
        timing->group_count = 0;
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            timing->run_times[pass][k] = 0.0;
        }
        timing->start_time = suite_timer();
        run_kernels(space, timing, params, nullptr);
        if (timing->stopped) {
            return;
        }
        // Every kernel stamps its own start, so this is the time since kernel 24 began.
        const double elapsed = suite_timer() - timing->start_time;

        bool all_long = true;
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            if (timing->run_times[pass][k] < shortest_usable_run) {
                all_long = false;
                timing->run_times[pass][k] = assumed_short_run;
                timing->group_counts[pass][k] *= 2;
            }
        }
        if (all_long) {
            break;
        }
        if (elapsed < params->time_per_kernel / 5) {
            timing->repetition_multiplier *= 2;
        }
    } while (timing->calibration_tries < 0);
}

// Calibrates, sizes the timed run of every kernel to the time per kernel, runs it, and
// times again every kernel whose timed run read far too short.
void run_pass(kernel_space* space, kernel_timing* timing, suite_params* params, int pass,
              const kernel_progress_hook* hook) {
    timing->pass_index = pass;
    const int final_multiplier = pass_multipliers[pass] * 200;
    calibrate_pass(space, timing, params, pass);
    if (timing->stopped) {
        return;
    }

    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        timing->group_counts[pass][k] = calibrated_group_count(
            params->time_per_kernel, timing->run_times[pass][k], timing->group_counts[pass][k],
            timing->repetition_multiplier, final_multiplier);
        timing->run_times[pass][k] = 0.0;
    }
    timing->repetition_multiplier = final_multiplier;
    timing->group_count = 0;
    run_kernels(space, timing, params, hook);
    if (timing->stopped) {
        return;
    }
    retime_short_kernels(space, timing, params, pass);
}

// The wall-clock seconds the last run of kernel k in the pass took: its reading with the
// end-of-kernel cost added back where it was taken off. The run was made at the timing's
// present repetition multiplier (the final one of the pass).
double wall_reading(const kernel_timing* timing, int pass, int k) {
    const double run_time = timing->run_times[pass][k];
    if (timing->uncorrected_readings[pass][k]) {
        return run_time;
    }
    const double calls = static_cast<double>(lpass[pass][k]) * timing->repetition_multiplier *
                         timing->group_counts[pass][k];
    return run_time + calls * timing->timer_overhead;
}

// A reading of no time lasted less than a step of the suite's millisecond clock; a run is
// planned as if it had lasted one.
constexpr double clock_step = 0.001;

} // namespace

bool timed_run_reads_short(double time_per_kernel, double run_time) {
    return !(run_time > 0.0) || run_time < time_per_kernel * SHORTEST_TRUSTED_SHARE;
}

int retimed_group_count(double time_per_kernel, double run_time, int group_count) {
    // A run that read no time lasted less than a step of the clock: assume what calibration
    // assumes for a run below a millisecond.
    const double measured = run_time > 0.0 ? run_time : assumed_short_run;
    return calibrated_group_count(time_per_kernel, measured, group_count, 1, 1);
}

void retime_short_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,
                          int pass) {
    const double target = params->time_per_kernel;
    const double budget = RETIME_BUDGET * target;
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        double spent = 0.0;
        bool gave_up = false; // the tries or the budget ran out, not the clock's resolution
        for (int retime = 0;; ++retime) {
            const double run_time = timing->run_times[pass][k];
            if (!timed_run_reads_short(target, run_time)) {
                break;
            }
            const int groups_now = timing->group_counts[pass][k];
            int groups = retimed_group_count(target, run_time, groups_now);
            if (groups <= groups_now) {
                break; // the time per kernel is too short for the clock: more groups cannot help
            }
            if (retime == MOST_RETIMES) {
                gave_up = true;
                break;
            }
            // Each run is planned on the wall time of the last one, so that a reading made
            // short by the correction or by a stalled clock cannot ask for a run longer than
            // the budget left.
            const double group_seconds =
                std::max(wall_reading(timing, pass, k), clock_step) / groups_now;
            const double affordable = (budget - spent) / group_seconds;
            if (groups > affordable) {
                if (!(affordable >= groups_now + 1.0)) {
                    gave_up = true;
                    break;
                }
                groups = static_cast<int>(affordable);
            }
            if (deadline_passed(timing, params)) {
                return;
            }
            timing->group_counts[pass][k] = groups;
            timing->group_count = 0;
            // Progress was reported with the timed run; the run again reports nothing.
            setup_kernel(space, timing, k, nullptr);
            kernel_runs[k](space, timing, params);
            // A run counts by the longer of what it read and what it was planned to take: a
            // clock that reads too little must not buy ever larger runs.
            spent += std::max(wall_reading(timing, pass, k), groups * group_seconds);
        }
        const bool time_passed = wall_reading(timing, pass, k) > 0.0;
        if ((gave_up && time_passed) || timing->uncorrected_readings[pass][k]) {
            timing->unclean_kernels |= std::uint32_t{1} << (k - 1);
        }
        // A run that still reads no time has no rate; the quotient would be infinite or
        // negative.
        if (!(timing->run_times[pass][k] > 0.0)) {
            timing->pass_rates[pass][k] = std::numeric_limits<double>::quiet_NaN();
        }
    }
}

int calibrated_group_count(double time_per_kernel, double run_time, int group_count,
                           int calibration_multiplier, int final_multiplier) {
    // A calibration group was lpass × calibration_multiplier repetitions; a timed group is
    // lpass × final_multiplier, so it takes final / calibration times as long.
    const double ratio = static_cast<double>(calibration_multiplier) / final_multiplier;
    const double groups = time_per_kernel / run_time * group_count * ratio;
    // Below one group a kernel run never reaches its final group; past the int range the
    // count cannot be held. NaN fails the first test and gets one group.
    if (!(groups >= 0.0)) {
        return 1;
    }
    if (groups >= static_cast<double>(INT_MAX - 1)) {
        return INT_MAX;
    }
    return static_cast<int>(groups) + 1;
}

void run_suite_passes(kernel_space* space, kernel_timing* timing, suite_params* params,
                      const kernel_progress_hook* hook) {
    measure_timer_overhead(space, timing, params);
    for (int pass = 0; pass < PASS_COUNT && !timing->stopped; ++pass) {
        run_pass(space, timing, params, pass, hook);
    }
    if (timing->stopped) {
        return; // the pass rates are incomplete and stay as they are
    }
    std::copy(&timing->pass_rates[0][0], &timing->pass_rates[0][0] + PASS_COUNT * KERNEL_SLOT_COUNT,
              &timing->measured_rates[0][0]);
    // Each pass weighs one third, whatever its duration.
    static_assert(PASS_COUNT == 3);
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        timing->pass_rates[0][k] =
            (timing->pass_rates[0][k] + timing->pass_rates[1][k] + timing->pass_rates[2][k]) / 3.0;
    }
}

namespace {

int run_suite(worker_context* context) {
    std::unique_ptr<kernel_space> space;
    std::unique_ptr<kernel_timing> timing;
    std::unique_ptr<suite_params> params;
    try {
        // Value-initialised: the records start zero-filled.
        space = std::make_unique<kernel_space>();
        timing = std::make_unique<kernel_timing>();
        params = std::make_unique<suite_params>();
    } catch (const std::bad_alloc&) {
        return SUITE_OUT_OF_MEMORY; // the context's rates stay as they were
    }
    params->time_per_kernel = context->time_per_kernel;
    params->deadline = context->deadline;

    run_suite_passes(space.get(), timing.get(), params.get(), &context->progress_hook);
    if (timing->stopped) {
        return SUITE_STOPPED;
    }

    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        context->result.rates[k - 1] = timing->pass_rates[0][k];
        for (int pass = 0; pass < PASS_COUNT; ++pass) {
            context->pass_rates[pass][k - 1] = timing->measured_rates[pass][k];
        }
    }
    context->unclean_kernels = timing->unclean_kernels;
    return SUITE_COMPLETE;
}

} // namespace

} // namespace SUITE_NAMESPACE

int SUITE_ENTRY(worker_context* context) {
    return SUITE_NAMESPACE::run_suite(context);
}
