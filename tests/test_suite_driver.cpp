// The suite driver: the group counts of the timed runs, and a whole measurement at a time per
// kernel of zero, with its progress reports and its mean of the three pass rates.

#include "kernels/suite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct group_count_case {
    const char* name;
    double time_per_kernel;
    double run_time;
    int group_count;
    int calibration_multiplier;
    int final_multiplier;
    int expected;
};

int group_count_of(const suite_instance& instance, const group_count_case& c) {
    return instance.calibrated_group_count(c.time_per_kernel, c.run_time, c.group_count,
                                           c.calibration_multiplier, c.final_multiplier);
}

} // namespace

TEST(SuiteDriver, GroupCountsStayBetweenOneAndTheIntMaximum) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const group_count_case cases[] = {
        {"no time: one group", 0.0, 0.002, 4, 1, 2, 1},
        {"whole count, plus one", 0.5, 0.0625, 2, 1, 4, 5}, // 8 * 2 / 4 = 4
        {"fraction truncated", 1.0, 0.125, 1, 3, 10, 3},    // 8 * 0.3 = 2.4
        {"assumed short run", 0.5, 0.0008, 1, 1, 2, 313},   // 312.5
        {"negative time", -1.0, 0.001, 1, 1, 1, 1},
        {"barely negative", -0.0005, 0.001, 1, 1, 1, 1},
        {"beyond the int range", 1e6, 0.001, 1 << 20, 1, 1, INT_MAX},
        {"just below the int maximum", double(INT_MAX - 2), 1.0, 1, 1, 1, INT_MAX - 1},
        {"not a number", nan, 0.001, 1, 1, 1, 1},
    };
    for (const group_count_case& c : cases) {
        EXPECT_EQ(group_count_of(suite_optimized::instance, c), c.expected) << c.name;
        EXPECT_EQ(group_count_of(suite_unoptimized::instance, c), c.expected) << c.name;
    }
}

TEST(SuiteDriver, TimedRunsLastTheTimePerKernelWhateverMultiplierTheCalibrationEndedAt) {
    // A kernel whose group of lpass × m repetitions takes m × unit seconds, calibrated at one
    // repetition multiplier and timed at another: the timed run must last the time per
    // kernel, at most one group more.
    const struct {
        const char* name;
        double time_per_kernel;
        double unit;
        int calibration_multiplier;
        int calibration_groups;
        int final_multiplier;
    } cases[] = {
        {"pass 0, calibrated at the first try", 0.5, 4.1e-4, 4, 1, 200},
        {"pass 1, a short loop after many doublings", 0.5, 3.3e-6, 2048, 8, 400},
        {"pass 2, calibrated at the final multiplier", 0.5, 7.7e-6, 1600, 2, 1600},
        {"pass 2, calibrated past it", 2.0, 1.9e-6, 4096, 1, 1600},
        {"a long time per kernel", 8.0, 2.3e-5, 8, 1, 200},
    };
    for (const auto& c : cases) {
        const double run_time = c.unit * c.calibration_multiplier * c.calibration_groups;
        const double timed_group = c.unit * c.final_multiplier;
        for (const suite_instance* instance :
             {&suite_optimized::instance, &suite_unoptimized::instance}) {
            const int groups =
                instance->calibrated_group_count(c.time_per_kernel, run_time, c.calibration_groups,
                                                 c.calibration_multiplier, c.final_multiplier);
            EXPECT_GT(groups * timed_group, c.time_per_kernel) << c.name << ": " << groups;
            EXPECT_LE((groups - 1) * timed_group, c.time_per_kernel * (1 + 1e-9))
                << c.name << ": " << groups;
        }
    }
}

namespace {

// A whole measurement at a time per kernel of zero: the overhead measurement, three
// calibrations and three timed passes. It takes seconds, most of them calibration, so the
// tests that read it share one run.
struct measured_run {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    std::vector<std::pair<int, int>> reports; // (kernel, pass) in call order
};

const measured_run& zero_time_run() {
    static const measured_run run = [] {
        measured_run made;
        suite_params params{};
        params.time_per_kernel = 0.0;
        const kernel_progress_hook hook{
            &made.reports, [](void* user_data, int kernel, int pass) {
                static_cast<std::vector<std::pair<int, int>>*>(user_data)->emplace_back(kernel,
                                                                                        pass);
            }};
        suite_optimized::instance.run_suite_passes(made.space.get(), made.timing.get(), &params,
                                                   &hook);
        return made;
    }();
    return run;
}

} // namespace

TEST(SuiteDriver, ZeroTimeGivesEveryTimedRunOneGroupAndReports72Times) {
    const kernel_timing& timing = *zero_time_run().timing;
    const std::vector<std::pair<int, int>>& reports = zero_time_run().reports;

    EXPECT_EQ(timing.group_counts[0][0], 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 1; k <= 24; ++k) {
            EXPECT_EQ(timing.group_counts[pass][k], 1) << "pass " << pass << " kernel " << k;
        }
    }
    // The last timed run used pass 2's multiplier, 8 × 200.
    EXPECT_EQ(timing.pass_index, 2);
    EXPECT_EQ(timing.repetition_multiplier, 1600);
    EXPECT_TRUE(std::isfinite(timing.timer_overhead));

    // Calibration runs report nothing; the timed runs report every kernel in order.
    ASSERT_EQ(reports.size(), 72u);
    for (int i = 0; i < 72; ++i) {
        EXPECT_EQ(reports[i], std::make_pair(i % 24 + 1, i / 24)) << i;
    }
}

TEST(SuiteDriver, FinalRateIsTheMeanOfTheThreePassRates) {
    // Pass 0's slot ends up holding the mean. Pass 0's own rate is rebuilt the way the
    // accounting step forms it, from the run time and operation total that the later passes
    // leave alone; the sum is formed in pass order and compared exactly. The driver is one
    // source for both instances, so the optimized one's run stands for both.
    const kernel_timing& timing = *zero_time_run().timing;
    for (int k = 1; k <= 24; ++k) {
        const double pass_0 = timing.flop_totals[0][k] / 1000000.0 / timing.run_times[0][k];
        const double mean = (pass_0 + timing.pass_rates[1][k] + timing.pass_rates[2][k]) / 3.0;
        EXPECT_EQ(timing.pass_rates[0][k], mean) << "kernel " << k;
    }
}
