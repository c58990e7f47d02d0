#pragma once
// Every number of a whole suite measurement on the planted clock, as text: the end-of-kernel
// cost, then per pass and kernel the groups, the run time, the operations and the rate, in
// hexadecimal floating point so that any change of a bit shows.

#include "tests/planted_suite_clock.h"

#include <cstdio>
#include <memory>
#include <string>

inline std::string planted_run_numbers(const suite_instance& instance, double time_per_kernel,
                                       kernel_timing* timing_out = nullptr) {
    auto space = std::make_unique<kernel_space>();
    auto timing = std::make_unique<kernel_timing>();
    suite_params params{};
    params.time_per_kernel = time_per_kernel;
    {
        planted_suite_clock::planted clock(instance, timing.get());
        instance.run_suite_passes(space.get(), timing.get(), &params, nullptr);
    }
    char line[256];
    std::snprintf(line, sizeof line, "overhead\t%a\n", timing->timer_overhead);
    std::string text = line;
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            std::snprintf(line, sizeof line, "%d\t%d\t%d\t%a\t%a\t%a\n", pass, k,
                          timing->group_counts[pass][k], timing->run_times[pass][k],
                          timing->flop_totals[pass][k], timing->pass_rates[pass][k]);
            text += line;
        }
    }
    if (timing_out != nullptr) {
        *timing_out = *timing;
    }
    return text;
}
