#pragma once
// Running single kernels, or the whole kernel sequence, in either compiled instance.

#include "tests/kernel_suite_instances.h"

#include <cstring>
#include <memory>
#include <vector>

// The records of one suite run, zero-filled as the driver allocates them.
struct suite_records {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    suite_params params{};

    // Sets kernel k up for pass p (fresh data, loop length n) as a run of one group.
    void set_up(const suite_instance& instance, int pass, int kernel) {
        timing->pass_index = pass;
        timing->repetition_multiplier = 1;
        timing->group_count = 0;
        timing->group_counts[pass][kernel] = 1;
        instance.setup_kernel(space.get(), timing.get(), kernel, nullptr);
    }

    // Runs kernel k (preparation included) for the given number of repetitions, all in one
    // group, so that nothing is restored in between.
    void run(const suite_instance& instance, int kernel, int repetitions) {
        timing->group_repetitions = repetitions;
        instance.kernel_runs[kernel](space.get(), timing.get(), &params);
    }

    std::vector<unsigned char> space_bytes() const {
        std::vector<unsigned char> bytes(sizeof(kernel_space));
        std::memcpy(bytes.data(), space.get(), sizeof(kernel_space));
        return bytes;
    }
};

// The loop length of kernel k in pass p.
inline int loop_length_of(int pass, int kernel) {
    return suite_optimized::instance.nloops[pass][kernel];
}
