// The training run of profile feedback. The optimized kernel instances are compiled twice:
// once instrumented, into this program, which runs every kernel of every instance in all
// three passes for fixed repetition counts, and once more reading the counts it leaves, so
// that the compiler knows which branches are taken and how often each loop turns.
//
// The counts must be the same on every build, so nothing here depends on time: the clock is
// planted and never advances, the repetition counts are fixed, and one thread runs
// everything in one order. The instrumented instances are compiled for the baseline
// instruction-set level of the architecture, so every level is trained on any processor of
// it (counts are taken before the compiler chooses instructions, so they are the same for
// every level).

#include "kernels/suite.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// Each pass runs every kernel like the suite's own timed run, in proportion: lpass ×
// multiplier repetitions per group, the later passes with the suite's larger multipliers
// for their shorter loops. Two groups, so that the restore between groups is taken too.
constexpr int training_multipliers[PASS_COUNT] = {4, 8, 32};
constexpr int training_groups = 2;

std::uint64_t still_clock() {
    return 0;
}

void train(const suite_instance& instance) {
    const auto space = std::make_unique<kernel_space>();
    const auto timing = std::make_unique<kernel_timing>();
    suite_params params{};
    params.time_per_kernel = 0.5;
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        timing->pass_index = pass;
        timing->repetition_multiplier = training_multipliers[pass];
        timing->group_count = 0;
        for (int kernel = 1; kernel <= KERNEL_COUNT; ++kernel) {
            timing->group_counts[pass][kernel] = training_groups;
        }
        instance.run_kernels(space.get(), timing.get(), &params, nullptr);
    }
}

} // namespace

int main() {
    platform::plant_tick_source(still_clock);
#define MORVANIC_OPTIMIZED_INSTANCE(space, entry_name)                                             \
    train(space::instance);                                                                        \
    std::printf("trained %s\n", space::instance.name);
#include "kernels/optimized_instance_list.h"
#undef MORVANIC_OPTIMIZED_INSTANCE
    return 0;
}
