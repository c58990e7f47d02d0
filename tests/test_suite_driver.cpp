// The suite driver: the group counts of the timed runs, a whole measurement at a time per
// kernel of zero, with its progress reports and its mean of the three pass rates, and the
// timed runs that read too short and are timed again.

#include "kernels/suite.h"
#include "tests/planted_run_numbers.h"
#include "tests/planted_suite_clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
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

// A whole measurement at a time per kernel of zero on the planted clock, so that every timed
// run reads a positive time: the overhead measurement, three calibrations and three timed
// passes. The tests that read it share one run.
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
        planted_suite_clock::planted clock(suite_optimized::instance, made.timing.get());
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

TEST(SuiteDriver, ATimedRunIsTimedAgainOnlyWhenItReadsNoTimeOrUnderAQuarterOfItsTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double time_per_kernel;
        double run_time;
        bool short_reading;
    } cases[] = {
        {"on target", 0.01, 0.01, false},
        {"half of it, a preempted run", 0.01, 0.005, false},
        {"exactly a quarter", 0.01, 0.0025, false},
        {"below a quarter", 0.01, 0.0024, true},
        {"no time on the millisecond clock", 0.01, 0.0, true},
        {"negative after the end-of-kernel correction", 0.01, -0.0003, true},
        {"not a number", 0.01, nan, true},
        {"no time asked, some measured", 0.0, 0.001, false},
        {"no time asked, none measured", 0.0, 0.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(suite_optimized::instance.timed_run_reads_short(c.time_per_kernel, c.run_time),
                  c.short_reading)
            << c.name;
    }
}

TEST(SuiteDriver, ARetimedRunGetsTheGroupsItsReadingAsksFor) {
    const struct {
        const char* name;
        double time_per_kernel;
        double run_time;
        int group_count;
        int expected;
    } cases[] = {
        {"a tenth of the target: ten times the groups", 0.01, 0.001, 3, 31},
        {"no time read: as if it lasted 0.8 ms", 0.01, 0.0, 1, 13},
        {"negative: likewise", 0.01, -0.002, 2, 26},
        {"no time asked: one group, so no more tries", 0.0, 0.0, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(suite_unoptimized::instance.retimed_group_count(c.time_per_kernel, c.run_time,
                                                                  c.group_count),
                  c.expected)
            << c.name;
    }
}

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The records of a pass 0 whose timed run has just ended with every kernel on target (the
// time per kernel, one group) except the ones given, which read run_time.
struct timed_pass {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    suite_params params{};

    timed_pass(double time_per_kernel, const std::vector<int>& short_kernels, double run_time) {
        params.time_per_kernel = time_per_kernel;
        timing->pass_index = 0;
        timing->repetition_multiplier = 200;
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            timing->group_counts[0][k] = 1;
            timing->run_times[0][k] = time_per_kernel;
            timing->flop_totals[0][k] = 1.0e6 * k;
            timing->pass_rates[0][k] = k / time_per_kernel;
        }
        for (int k : short_kernels) {
            timing->run_times[0][k] = run_time;
            timing->pass_rates[0][k] = timing->flop_totals[0][k] / 1.0e6 / run_time;
        }
    }
};

// A clock that advances a fixed number of milliseconds at every reading, and counts them.
std::uint64_t step_milliseconds = 0;
std::uint64_t stepped_now = 0;
int stepped_readings = 0;
std::uint64_t stepping_clock() {
    ++stepped_readings;
    stepped_now += step_milliseconds;
    return stepped_now;
}

struct stepping_clock_planted {
    explicit stepping_clock_planted(std::uint64_t step) {
        step_milliseconds = step;
        stepped_now = 0;
        stepped_readings = 0;
        platform::plant_tick_source(stepping_clock);
    }
    ~stepping_clock_planted() { platform::plant_tick_source(nullptr); }
};

} // namespace

TEST(SuiteDriver, OnAClockThatReadsNormallyEveryNumberIsWhatItWasBeforeRetiming) {
    // tests/data/planted-clock-run.tsv holds every number of this measurement as the driver
    // made it before it learned to time a run again, recorded with the same planted clock.
    // The clock reads like an undisturbed machine, so no run may be timed again and no bit
    // may change.
    constexpr double time_per_kernel = 0.4;
    kernel_timing timing{};
    const std::string numbers =
        planted_run_numbers(suite_optimized::instance, time_per_kernel, &timing);
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            ASSERT_FALSE(suite_optimized::instance.timed_run_reads_short(time_per_kernel,
                                                                         timing.run_times[pass][k]))
                << "the planted clock read short: pass " << pass << " kernel " << k;
        }
    }
    const std::string reference = read_text(MORVANIC_REFERENCE_DATA_DIR "/planted-clock-run.tsv");
    ASSERT_FALSE(reference.empty()) << "tests/data/planted-clock-run.tsv is missing";
    std::istringstream expected(reference);
    std::istringstream measured(numbers);
    std::string expected_line;
    std::string measured_line;
    int lines = 0;
    while (std::getline(expected, expected_line)) {
        ASSERT_TRUE(std::getline(measured, measured_line)) << "missing: " << expected_line;
        EXPECT_EQ(measured_line, expected_line);
        ++lines;
    }
    EXPECT_EQ(lines, 1 + PASS_COUNT * KERNEL_COUNT);
    EXPECT_FALSE(std::getline(measured, measured_line)) << "extra: " << measured_line;
}

TEST(SuiteDriver, AKernelThatReadNoTimeIsTimedAgainWithMoreGroupsAndTheOthersAreLeftAlone) {
    // Kernel 3 read 0 ms, its calibration having lost the processor; on a clock that now
    // advances 10 ms between its start and its end it is timed once more and reads the target.
    timed_pass pass(0.01, {3}, 0.0);
    const kernel_timing before = *pass.timing;
    {
        stepping_clock_planted clock(10);
        suite_optimized::instance.retime_short_kernels(pass.space.get(), pass.timing.get(),
                                                       &pass.params, 0);
    }
    const kernel_timing& after = *pass.timing;
    EXPECT_EQ(stepped_readings, 2); // its start and its end, once
    EXPECT_EQ(after.group_counts[0][3], 13);
    EXPECT_EQ(after.run_times[0][3], 0.01); // no end-of-kernel cost in these records
    EXPECT_TRUE(std::isfinite(after.pass_rates[0][3]) && after.pass_rates[0][3] > 0.0)
        << after.pass_rates[0][3];
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        if (k == 3) {
            continue;
        }
        EXPECT_EQ(after.group_counts[0][k], before.group_counts[0][k]) << k;
        EXPECT_EQ(after.run_times[0][k], before.run_times[0][k]) << k;
        EXPECT_EQ(after.pass_rates[0][k], before.pass_rates[0][k]) << k;
    }
}

TEST(SuiteDriver, AKernelThatNeverReadsTimeIsTriedABoundedNumberOfTimesAndHasNoRate) {
    // A clock that does not advance: the kernels read no time however many groups they run.
    // With 1 ms per kernel each try grows the groups (0.8 ms assumed per reading); with no
    // time per kernel more groups cannot help, so none is tried. Either way the rate is
    // not a number rather than infinite or negative.
    // The budget plans each run as if the last had lasted one step of the clock (1 ms), so
    // at 1 ms per kernel it allows two tries, not MOST_RETIMES.
    const struct {
        double time_per_kernel;
        int readings;
    } cases[] = {{0.001, 2 * 2}, {0.0, 0}};
    for (const auto& c : cases) {
        timed_pass pass(c.time_per_kernel, {7}, 0.0);
        {
            stepping_clock_planted clock(0);
            suite_optimized::instance.retime_short_kernels(pass.space.get(), pass.timing.get(),
                                                           &pass.params, 0);
        }
        EXPECT_EQ(stepped_readings, c.readings) << c.time_per_kernel;
        EXPECT_TRUE(std::isnan(pass.timing->pass_rates[0][7])) << pass.timing->pass_rates[0][7];
        // A clock too coarse for the time per kernel is no sign of other programs.
        EXPECT_EQ(pass.timing->unclean_kernels, 0u);
    }
}

namespace {

// A whole measurement of the optimized instance on the planted clock, whose overhead
// measurement finds each end-of-kernel call costing overhead_microseconds; deadline on the
// suite's clock, 0 for none. Keeps the records and the planted seconds it took.
struct planted_measurement {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    double seconds = 0.0;
    long long readings = 0;
};

planted_measurement measure_on_planted_clock(double time_per_kernel, double overhead_microseconds,
                                             double deadline = 0.0) {
    planted_measurement made;
    suite_params params{time_per_kernel, deadline};
    planted_suite_clock::planted clock(suite_optimized::instance, made.timing.get(),
                                       overhead_microseconds);
    suite_optimized::instance.run_suite_passes(made.space.get(), made.timing.get(), &params,
                                               nullptr);
    made.seconds = planted_suite_clock::current.microseconds / 1.0e6;
    made.readings = planted_suite_clock::current.readings;
    return made;
}

// The overhead measurement finds each end-of-kernel call costing a millisecond, ten times a
// whole repetition of the longest kernel on the planted machine: what a measurement makes
// while other programs hold the processor. Subtracted, that cost would leave every reading
// negative, so that the calibration never ends and the re-timing grows every run without
// end; no reading of this clock is clean.
constexpr double contended_overhead_microseconds = 1000.0;

} // namespace

TEST(SuiteDriver, OnAClockThatNeverReadsCleanTheMeasurementEndsInBoundsAndNamesItsKernels) {
    constexpr double time_per_kernel = 0.05;
    const planted_measurement clean =
        measure_on_planted_clock(time_per_kernel, planted_suite_clock::end_of_kernel_microseconds);
    const planted_measurement contended =
        measure_on_planted_clock(time_per_kernel, contended_overhead_microseconds);
    ASSERT_EQ(clean.timing->unclean_kernels, 0u);
    EXPECT_FALSE(contended.timing->stopped);
    // Every kernel of every pass kept a reading the correction would have ruined, and says so.
    EXPECT_EQ(contended.timing->unclean_kernels, (std::uint32_t{1} << KERNEL_COUNT) - 1);
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        const double rate = contended.timing->pass_rates[0][k];
        EXPECT_TRUE(std::isfinite(rate) && rate > 0.0) << "kernel " << k << ": " << rate;
    }
    // On the planted machine's own time: no more than a clean measurement plus the budget of
    // timing every kernel again, whatever the clock reads.
    EXPECT_LE(contended.seconds, (1.0 + RETIME_BUDGET) * clean.seconds)
        << "clean " << clean.seconds << " s";
}

TEST(SuiteDriver, ADeadlineStopsTheMeasurementAtTheNextKernelRun) {
    // The deadline falls in each pass in turn, on a clean clock and on the one that never
    // reads clean; the measurement stops at the first kernel run after it. The longest run
    // between two checks is a kernel timed again within its budget.
    constexpr double time_per_kernel = 0.05;
    const double whole =
        measure_on_planted_clock(time_per_kernel, planted_suite_clock::end_of_kernel_microseconds)
            .seconds;
    for (double overhead :
         {planted_suite_clock::end_of_kernel_microseconds, contended_overhead_microseconds}) {
        for (double share : {0.1, 0.5, 0.9}) {
            const double deadline = whole * share;
            const planted_measurement stopped =
                measure_on_planted_clock(time_per_kernel, overhead, deadline);
            EXPECT_TRUE(stopped.timing->stopped) << share;
            EXPECT_GE(stopped.seconds, deadline) << share;
            EXPECT_LE(stopped.seconds, deadline + (1.0 + RETIME_BUDGET) * time_per_kernel)
                << share << " of " << whole << " s";
        }
    }
    // Without a deadline the clock is read as often as before there were any.
    const planted_measurement plain =
        measure_on_planted_clock(time_per_kernel, planted_suite_clock::end_of_kernel_microseconds);
    const planted_measurement distant = measure_on_planted_clock(
        time_per_kernel, planted_suite_clock::end_of_kernel_microseconds, 1.0e9);
    EXPECT_FALSE(distant.timing->stopped);
    EXPECT_GT(distant.readings, plain.readings);
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        EXPECT_EQ(distant.timing->pass_rates[0][k], plain.timing->pass_rates[0][k]) << k;
    }
}
