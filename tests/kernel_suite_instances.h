#pragma once
// The compiled instances of the kernel suite, side by side, so that a test can run the same
// checks on each and compare their results.
//
// An optimized instance built for a level above this processor's (x86-64-v4 code on a
// machine without AVX-512, say) must not run here. The kernel tests iterate suite_instances,
// those this machine runs; every comparison of an optimized level with the unoptimized
// instance is an OptimizedLevel test of its own, which reports a level it cannot run as
// skipped, with the reason.

#include "benchmark/optimized_instances.h"
#include "kernels/suite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using suite_instance_list = std::vector<std::reference_wrapper<const suite_instance>>;

// The optimized instances of the levels this machine runs, then the unoptimized instance.
inline suite_instance_list runnable_suite_instances() {
    suite_instance_list instances;
    for (int level = 0; level <= platform::highest_runnable_isa_level(); ++level) {
        instances.push_back(optimized_instance(level));
    }
    instances.push_back(suite_unoptimized::instance);
    return instances;
}

inline const suite_instance_list suite_instances = runnable_suite_instances();

// The timing fields that the set-up step would leave for kernel k in pass p.
inline void prepare_timing(kernel_timing* timing, int pass, int kernel) {
    const suite_instance& tables = suite_optimized::instance;
    timing->pass_index = pass;
    timing->loop_length = tables.nloops[pass][kernel];
    timing->k16_loop_length = tables.nloops[pass][16];
    timing->flops_per_iteration = tables.number_flops[kernel];
}

// A test of one optimized level against the unoptimized instance, run for every level;
// skipped where this machine cannot run the level.
class OptimizedLevel : public ::testing::TestWithParam<platform::isa_level> {
  protected:
    void SetUp() override {
        const platform::isa_level highest = platform::highest_runnable_isa_level();
        if (GetParam() > highest) {
            GTEST_SKIP() << platform::isa_level_name(GetParam())
                         << " code cannot run on this processor and operating system (highest "
                            "level: "
                         << platform::isa_level_name(highest) << ")";
        }
    }
    const suite_instance& optimized() const { return optimized_instance(GetParam()); }
};

inline std::string
optimized_level_test_name(const ::testing::TestParamInfo<platform::isa_level>& info) {
    std::string name = platform::isa_level_name(info.param);
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

// Every level of this build, for INSTANTIATE_TEST_SUITE_P(Every, fixture, every_isa_level(),
// optimized_level_test_name) with a fixture derived from OptimizedLevel.
inline ::testing::internal::ParamGenerator<platform::isa_level> every_isa_level() {
    return ::testing::Range(0, platform::isa_level_count());
}
