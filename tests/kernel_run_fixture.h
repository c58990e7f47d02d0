#pragma once
// Running single kernels, or the whole kernel sequence, in either compiled instance.

#include "kernels/kernel_runs.h"
#include "kernels/suite.h"

#include <cstring>
#include <memory>
#include <vector>

struct kernel_instance {
    const char* name;
    int (*setup_kernel)(kernel_space*, kernel_timing*, int, const kernel_progress_hook*);
    void (*run_kernels)(kernel_space*, kernel_timing*, suite_params*, const kernel_progress_hook*);
    const kernel_run_function* kernel_runs;
    int (*truncate_to_int)(double);
};

inline const kernel_instance kernel_instances[2] = {
    {"optimized", suite_optimized::setup_kernel, suite_optimized::run_kernels,
     suite_optimized::kernel_runs, suite_optimized::truncate_to_int},
    {"unoptimized", suite_unoptimized::setup_kernel, suite_unoptimized::run_kernels,
     suite_unoptimized::kernel_runs, suite_unoptimized::truncate_to_int},
};

// The records of one suite run, zero-filled as the driver allocates them.
struct suite_records {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    suite_params params{};

    // Sets kernel k up for pass p (fresh data, loop length n) as a run of one group.
    void set_up(const kernel_instance& instance, int pass, int kernel) {
        timing->pass_index = pass;
        timing->repetition_multiplier = 1;
        timing->group_count = 0;
        timing->group_counts[pass][kernel] = 1;
        instance.setup_kernel(space.get(), timing.get(), kernel, nullptr);
    }

    // Runs kernel k (preparation included) for the given number of repetitions, all in one
    // group, so that nothing is restored in between.
    void run(const kernel_instance& instance, int kernel, int repetitions) {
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
    return suite_optimized::nloops[pass][kernel];
}
