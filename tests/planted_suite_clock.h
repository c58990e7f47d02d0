#pragma once
// A planted clock for the suite that reads like an undisturbed machine and the same on
// every run: time advances only when a kernel run (or the overhead measurement) ends, by its
// repetitions times a fixed cost per repetition, so every calibration and timed run reads
// what its repetitions call for and never a moment without the processor. Readings are
// whole milliseconds, like the real clock's.
//
// The clock reads the suite's own timing record to see which run ends: an end reading finds
// the repetitions of the run complete, and a run ends once, though the driver reads the
// clock again right after it (every run starts with a reading that finds them incomplete).

#include "kernels/suite.h"
#include "platform/platform.h"

#include <cstdint>

namespace planted_suite_clock {

// Microseconds one repetition of a kernel takes on the planted machine: 100 ns per element
// of its loop and 100 ns for the end-of-kernel call, which the overhead measurement finds
// and every run subtracts. Some fifty times slower than a real machine, so that a planted
// run does little real work.
constexpr double end_of_kernel_microseconds = 0.1;

struct state {
    const suite_instance* instance = nullptr;
    const kernel_timing* timing = nullptr;
    double microseconds = 0.0;
    long long other_readings = 0; // readings that end no run: set-ups, starts
    long long advanced_at_reading = -1;
    long long readings = 0;
    // What a repetition of the overhead measurement costs on this clock: the end-of-kernel
    // cost, unless a test plants one measured while other programs held the processor.
    double overhead_microseconds = end_of_kernel_microseconds;
};

inline state current;

inline double repetition_microseconds(int loop_length) {
    return end_of_kernel_microseconds + 0.1 * loop_length;
}

// The kernel whose set-up left these values in the record; 0 for the overhead measurement.
inline int running_kernel(const suite_instance& instance, const kernel_timing& timing) {
    const int pass = timing.pass_index;
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        if (timing.loop_length == instance.nloops[pass][k] &&
            timing.flops_per_iteration == instance.number_flops[k] &&
            timing.group_repetitions == instance.lpass[pass][k] * timing.repetition_multiplier) {
            return k;
        }
    }
    return 0;
}

inline std::uint64_t read() {
    state& s = current;
    ++s.readings;
    const kernel_timing& t = *s.timing;
    const bool run_complete = t.group_count == 0 && t.repetition_count == t.group_repetitions;
    if (!run_complete) {
        ++s.other_readings;
    } else if (s.advanced_at_reading != s.other_readings) {
        const int k = running_kernel(*s.instance, t);
        const int groups = t.group_counts[t.pass_index][k];
        const double per_repetition =
            k == 0 ? s.overhead_microseconds : repetition_microseconds(t.loop_length);
        s.microseconds += static_cast<double>(groups) * t.group_repetitions * per_repetition;
        s.advanced_at_reading = s.other_readings;
    }
    return static_cast<std::uint64_t>(s.microseconds / 1000.0);
}

// Plants the clock for a suite run on these records until it goes out of scope.
struct planted {
    planted(const suite_instance& instance, const kernel_timing* timing,
            double overhead_microseconds = end_of_kernel_microseconds) {
        current = state{};
        current.instance = &instance;
        current.timing = timing;
        current.overhead_microseconds = overhead_microseconds;
        platform::plant_tick_source(read);
    }
    ~planted() { platform::plant_tick_source(nullptr); }
    planted(const planted&) = delete;
    planted& operator=(const planted&) = delete;
};

} // namespace planted_suite_clock
