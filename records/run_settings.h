#pragma once
// The settings of a run, each default and each valid range defined once for the command
// line and the engine alike.

#include "records/job_kinds.h"

#include <cmath>
#include <string>

// Seconds each kernel runs when -t is not given.
constexpr double DEFAULT_TIME_PER_KERNEL = 0.5;

// A time per kernel the run loop can work with. A negative time would make the group counts
// of the calibration fall below one, and a kernel run with no final group never ends;
// infinity and NaN break the same formula.
inline bool is_valid_time_per_kernel(double seconds) {
    return std::isfinite(seconds) && seconds >= 0.0;
}

// A run's settings. A run record holds them twice: as given (on the command line) and as
// used (as the reports print them).
struct run_settings {
    ::execution_mode execution_mode = MODE_FULL;
    double time_per_kernel = DEFAULT_TIME_PER_KERNEL; // seconds; a workstation job runs 8 times it
    // Given: -j, 0 for all logical processors. Used: the threads of the widest job, the
    // reports' "Core count".
    int core_count = 0;
    // Given: as typed. Used: as the reports hold it, control characters replaced by spaces
    // and cut to the snapshot's size.
    std::string comment;

    bool operator==(const run_settings&) const = default;
};
