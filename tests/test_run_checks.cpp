// What a run checks about itself: that both kernel instances compute the same values before
// any job runs, and the warnings about figures that cannot be trusted.

#include "benchmark/benchmark_object.h"
#include "benchmark/run_record.h"
#include "benchmark/speed_probe.h"
#include "benchmark/verification.h"

#include "tests/fake_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::atomic<int> started_suites{0};

int fake_suite(worker_context* context) {
    ++started_suites;
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        context->result.rates[k] = 10.0 + k;
    }
    return 0;
}

// Files a zero for kernel 3 and NaN for kernel 7, as a broken clock or calibration would.
int suite_with_bad_rates(worker_context* context) {
    fake_suite(context);
    context->result.rates[2] = 0.0;
    context->result.rates[6] = std::numeric_limits<double>::quiet_NaN();
    return 0;
}

// One bit of the data space flipped right after a chosen kernel of a chosen pass: the
// planted instance runs the real kernels and corrupts the record where the fault would be.
struct planted_fault {
    const suite_instance* real;
    int pass;
    int kernel;
    std::size_t byte;
};
planted_fault plant{};
kernel_space* planted_space = nullptr;
const kernel_progress_hook* outer_hook = nullptr;

void flip_planted_bit(int pass, int finished_kernel) {
    if (pass == plant.pass && finished_kernel == plant.kernel) {
        reinterpret_cast<unsigned char*>(planted_space)[plant.byte] ^= 0x10;
    }
}

// Kernel k's set-up reports before the refill, so kernel k - 1 has just finished.
void hook_after_previous_kernel(void*, int kernel, int pass) {
    flip_planted_bit(pass, kernel - 1);
    if (outer_hook != nullptr && outer_hook->function != nullptr) {
        outer_hook->function(outer_hook->user_data, kernel, pass);
    }
}

void planted_run_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,
                         const kernel_progress_hook* hook) {
    planted_space = space;
    outer_hook = hook;
    const kernel_progress_hook own{nullptr, hook_after_previous_kernel};
    plant.real->run_kernels(space, timing, params, &own);
    flip_planted_bit(timing->pass_index, KERNEL_COUNT);
}

class RunChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        started_suites = 0;
        environment.use_suites(fake_suite, fake_suite);
    }

    // A Full plan on one core: a single-core job of each build variant.
    benchmark configured(double seconds = 0.5) const {
        benchmark object{};
        object.execution_mode = MODE_FULL;
        object.core_count = 1;
        object.time_per_kernel = seconds;
        environment.install(object);
        return object;
    }

    fake_environment environment;
};

} // namespace

TEST_F(RunChecks, EqualInstancesPassAndKeepTheirFingerprints) {
    benchmark object = configured();
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);

    benchmark_verification verification{};
    benchmark_get_verification(&object, &verification);
    EXPECT_EQ(verification.verdict, VERIFICATION_PASSED);
    EXPECT_EQ(verification.differing_pass, -1);
    EXPECT_EQ(verification.differing_kernel, 0);
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            const std::uint64_t optimized = verification.fingerprints[VARIANT_OPTIMIZED][pass][k];
            EXPECT_EQ(optimized, verification.fingerprints[VARIANT_NON_OPTIMIZED][pass][k]);
            EXPECT_NE(optimized, 0u);
            // Every kernel leaves the space different from the one before it.
            if (k > 0) {
                EXPECT_NE(optimized, verification.fingerprints[VARIANT_OPTIMIZED][pass][k - 1]);
            }
        }
    }
    EXPECT_EQ(started_suites.load(), 2);
}

TEST_F(RunChecks, OneDifferingBitStopsTheRunAndNamesItsPassAndKernel) {
    const struct {
        const char* name;
        int variant;
        int pass;
        int kernel;
        std::size_t byte;
    } cases[] = {
        {"optimized, first kernel of the first pass", VARIANT_OPTIMIZED, 0, 1,
         offsetof(kernel_space, x) + 5 * sizeof(double)},
        {"optimized, a middle kernel", VARIANT_OPTIMIZED, 1, 13, offsetof(kernel_space, p) + 3},
        {"reference build, last kernel of the last pass", VARIANT_NON_OPTIMIZED, 2, 24,
         sizeof(kernel_space) - 1},
        {"reference build, an integer member", VARIANT_NON_OPTIMIZED, 0, 17,
         offsetof(kernel_space, ir)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        suite_instance& planted =
            c.variant == VARIANT_OPTIMIZED ? environment.optimized : environment.non_optimized;
        const suite_instance real = planted;
        plant = {&real, c.pass, c.kernel, c.byte};
        planted.run_kernels = planted_run_kernels;
        started_suites = 0;

        benchmark object = configured();
        int progress_calls = 0;
        const progress_callback count_calls{
            &progress_calls, [](void* calls, int, const char*) { ++*static_cast<int*>(calls); }};
        benchmark_set_callback(&object, &count_calls);

        EXPECT_EQ(benchmark_run(&object), STATUS_VERIFICATION_FAILED);
        benchmark_verification verification{};
        benchmark_get_verification(&object, &verification);
        EXPECT_EQ(verification.verdict, VERIFICATION_FAILED);
        EXPECT_EQ(verification.differing_pass, c.pass);
        EXPECT_EQ(verification.differing_kernel, c.kernel);
        // Nothing ran and nothing was reported.
        EXPECT_EQ(started_suites.load(), 0);
        EXPECT_EQ(progress_calls, 0);
        EXPECT_EQ(valid_blocks(object), 0);
        planted = real;
    }
}

TEST_F(RunChecks, AnObjectHandedAPassedCheckSkipsItsOwnAndOnlyAPassedOneIsTaken) {
    benchmark first = configured();
    ASSERT_EQ(benchmark_run(&first), STATUS_OK);
    benchmark_verification passed{};
    benchmark_get_verification(&first, &passed);

    // A fault planted in the optimized instance would stop a run that checks again.
    const suite_instance real = environment.optimized;
    plant = {&real, 1, 5, offsetof(kernel_space, x)};
    environment.optimized.run_kernels = planted_run_kernels;
    benchmark failing = configured();
    EXPECT_EQ(benchmark_run(&failing), STATUS_VERIFICATION_FAILED);
    benchmark_verification failed{};
    benchmark_get_verification(&failing, &failed);

    benchmark later = configured();
    EXPECT_EQ(benchmark_set_verification(&later, &failed), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(benchmark_set_verification(&later, &passed), STATUS_OK);
    started_suites = 0;
    EXPECT_EQ(benchmark_run(&later), STATUS_OK);
    EXPECT_EQ(started_suites.load(), 2); // both single-core jobs ran
    benchmark_verification kept{};
    benchmark_get_verification(&later, &kept);
    EXPECT_EQ(std::memcmp(&kept, &passed, sizeof kept), 0);
    // An object that has run keeps its own verdict.
    EXPECT_EQ(benchmark_set_verification(&first, &passed), STATUS_ALREADY_RUN);
    environment.optimized = real;
}

namespace {

// The operation totals each kernel of each pass filed in the cross-check's runs, and the
// repetition multiplier the cross-check asked for.
double cross_check_operations[PASS_COUNT][KERNEL_SLOT_COUNT];
int cross_check_multiplier = 0;

void recording_run_kernels(kernel_space* space, kernel_timing* timing, suite_params* params,
                           const kernel_progress_hook* hook) {
    suite_unoptimized::instance.run_kernels(space, timing, params, hook);
    const int pass = timing->pass_index;
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        cross_check_operations[pass][k] = timing->flop_totals[pass][k];
    }
    cross_check_multiplier = timing->repetition_multiplier;
}

} // namespace

TEST(RunChecksCrossCheck, EveryKernelRunsTwoGroupsSoTheRestoreBetweenThemIsCompared) {
    // A fault in what one instance puts back between groups changes its values only from the
    // second group on. A kernel's operation total is its groups times the operations of one.
    suite_instance recording = suite_unoptimized::instance;
    recording.run_kernels = recording_run_kernels;
    instance_fingerprints fingerprints{};
    ASSERT_TRUE(fingerprint_instance(recording, &fingerprints));
    ASSERT_GT(cross_check_multiplier, 0);

    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        auto space = std::make_unique<kernel_space>();
        auto timing = std::make_unique<kernel_timing>();
        suite_params params{};
        timing->pass_index = pass;
        timing->repetition_multiplier = cross_check_multiplier;
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            timing->group_counts[pass][k] = 1;
        }
        suite_unoptimized::instance.run_kernels(space.get(), timing.get(), &params, nullptr);
        for (int k = 1; k <= KERNEL_COUNT; ++k) {
            const double one_group = timing->flop_totals[pass][k];
            ASSERT_GT(one_group, 0.0) << "pass " << pass << " kernel " << k;
            EXPECT_EQ(cross_check_operations[pass][k] / one_group, 2.0)
                << "pass " << pass << " kernel " << k;
        }
    }
}

TEST(RunChecksClock, TheSuiteClockAdvancesEveryMillisecond) {
    for (const suite_instance* instance :
         {&suite_optimized::instance, &suite_unoptimized::instance}) {
        const double step = measure_clock_step(instance->suite_timer);
        EXPECT_GT(step, 0.0) << instance->name;
        // A tick count that follows the scheduler's timer advances in steps of 10 to 16 ms.
        EXPECT_LE(step, 0.0025) << instance->name;
    }
}

TEST_F(RunChecks, RatesThatAreNotFiniteAndPositiveAreNamedPerJob) {
    environment.use_suites(fake_suite, suite_with_bad_rates);
    benchmark object = configured();
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    const std::vector<std::string> warnings = record_object(&object).warnings;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Single core | Optimized: the rate of kernels 3 and 7 is not finite and positive");
}

TEST_F(RunChecks, ARepeatedRunNumbersEachWarningByItsRepetitionFromOne) {
    // Three repetitions; the second and the third file bad rates.
    benchmark objects[3] = {configured(), configured(), configured()};
    for (int i = 0; i < 3; ++i) {
        environment.use_suites(fake_suite, i == 0 ? fake_suite : suite_with_bad_rates);
        ASSERT_EQ(benchmark_run(&objects[i]), STATUS_OK);
    }
    const std::string bad_rates =
        "Single core | Optimized: the rate of kernels 3 and 7 is not finite and positive";
    run_context context;
    context.repeated = true;
    EXPECT_EQ(
        record_run(context, {&objects[0], &objects[1], &objects[2]}).warnings,
        (std::vector<std::string>{"repetition 2/3: " + bad_rates, "repetition 3/3: " + bad_rates}));
    // A run without --repeat has no numbers.
    EXPECT_EQ(record_run(run_context{}, {&objects[2]}).warnings,
              std::vector<std::string>{bad_rates});
}

TEST_F(RunChecks, ATimeShorterThanTwentyClockStepsIsWarnedAbout) {
    const struct {
        double seconds;
        bool warned;
    } cases[] = {{0.001, true}, {0.01, true}, {0.5, false}};
    for (const auto& c : cases) {
        benchmark object = configured(c.seconds);
        ASSERT_EQ(benchmark_run(&object), STATUS_OK);
        ASSERT_GT(object.clock_step, 0.0);
        const std::vector<std::string> warnings = record_object(&object).warnings;
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.seconds;
        if (c.warned) {
            EXPECT_EQ(warnings[0].rfind("the time per kernel (", 0), 0u);
        }
    }
}

TEST_F(RunChecks, AChangedProcessorSpeedIsWarnedAboutForItsJob) {
    // Probes: before the first job, between the two, after the second.
    static const double probe_seconds[] = {0.0200, 0.0205, 0.0240};
    static int probe_calls;
    probe_calls = 0;
    environment.speed_probe = [] { return probe_seconds[probe_calls++ % 3]; };
    benchmark object = configured();
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    EXPECT_EQ(probe_calls, 3);

    const run_record record = record_object(&object);
    const std::vector<job_record>& jobs = record.median().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].probe_before, 0.0200);
    EXPECT_EQ(jobs[0].probe_after, 0.0205);
    EXPECT_EQ(jobs[1].probe_before, 0.0205);
    EXPECT_EQ(jobs[1].probe_after, 0.0240);

    // 2.4 % slower over the first job is within the machine's noise; 15 % over the second is
    // not.
    ASSERT_EQ(record.warnings.size(), 1u);
    EXPECT_EQ(record.warnings[0],
              "Single core | Optimized: the processor's speed changed by -15 % during the job "
              "(a fixed chain of operations took 20.5 ms of processor time before it and 24.0 "
              "ms after it); its score may be off by as much");
}

TEST_F(RunChecks, AChangedThroughputIsWarnedAboutForItsJobBeyondTheProbesNoise) {
    // Probes: before the first job, between the two, after the second. The chain stays.
    static const double lane_seconds[] = {0.0200, 0.0210, 0.0250};
    static int lane_calls;
    lane_calls = 0;
    environment.throughput_probe = [] { return lane_seconds[lane_calls++ % 3]; };
    benchmark object = configured();
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    EXPECT_EQ(lane_calls, 3);

    const run_record record = record_object(&object);
    const std::vector<job_record>& jobs = record.median().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].throughput_before, 0.0210);
    EXPECT_EQ(jobs[1].throughput_after, 0.0250);
    EXPECT_NEAR(throughput_change(jobs[1]), -0.16, 1e-12);
    EXPECT_TRUE(std::isnan(speed_change(job_record{}))); // never measured

    // 4.8 % over the first job is within the lanes' noise; 16 % over the second is not.
    ASSERT_EQ(record.warnings.size(), 1u);
    EXPECT_EQ(record.warnings[0],
              "Single core | Optimized: the machine's throughput changed by -16 % during the job "
              "(a fixed run of independent operations took 21.0 ms of processor time before it "
              "and 25.0 ms after it); its score may be off by as much");
    EXPECT_EQ(record.warning_kinds, std::vector<warning_kind>{WARNING_SPEED_CHANGE});
}

namespace {

// Fills three passes of the given shape; calls 1 and 2 (the two threads of the second job of
// a Full plan on two cores, Multi core | Non optimized) get the bent shape, if any.
double bent_pass = 1.0;
int suite_with_passes(worker_context* context) {
    const int call = started_suites++;
    const double shape[PASS_COUNT] = {1.0, (call == 1 || call == 2) ? bent_pass : 1.0, 0.9};
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        double sum = 0.0;
        for (int pass = 0; pass < PASS_COUNT; ++pass) {
            context->pass_rates[pass][k] = (10.0 + k) * shape[pass];
            sum += context->pass_rates[pass][k];
        }
        context->result.rates[k] = sum / PASS_COUNT;
    }
    return 0;
}

} // namespace

TEST_F(RunChecks, JobsOfOneInstanceWhosePassesDifferInShapeAreWarnedAbout) {
    environment.use_suites(suite_with_passes, suite_with_passes);
    struct shape_case {
        double bent_pass;
        const char* warning; // null: none
    };
    const shape_case cases[] = {
        {1.0, nullptr},  // the same shape, whatever the number of threads
        {1.05, nullptr}, // 3.3 %: a steady machine's noise
        {1.15,
         "Multi core | Non optimized: its three passes and those of Single core | Non optimized "
         "differ in shape by 10 % (the same code keeps the same shape on a steady machine): the "
         "machine's speed moved during one of the two jobs; their scores may be off by as much"},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.bent_pass);
        bent_pass = c.bent_pass;
        started_suites = 0;
        benchmark object = configured();
        object.core_count = 2;
        ASSERT_EQ(benchmark_run(&object), STATUS_OK);
        ASSERT_EQ(object.job_count, 4);
        const run_record record = record_object(&object);
        ASSERT_EQ(record.warnings.size(), c.warning != nullptr ? 1u : 0u);
        if (c.warning != nullptr) {
            EXPECT_EQ(record.warnings[0], c.warning);
            EXPECT_EQ(record.warning_kinds[0], WARNING_SPEED_CHANGE);
        }
        // The record keeps each pass's rates summed over the threads, and the fleet report's
        // figure is the same disagreement.
        const job_record& multi = record.median().jobs[1];
        ASSERT_TRUE(multi.passes_known);
        EXPECT_DOUBLE_EQ(multi.pass_rates[1][0], 2 * 10.0 * c.bent_pass);
        EXPECT_NEAR(largest_pass_disagreement(record.median()),
                    c.bent_pass / std::cbrt(c.bent_pass) - 1.0, 1e-12);
    }
}

namespace {

// Planted clocks for the contention cases: every reading of the wall clock advances it by a
// second, every reading of the thread clock by cpu_per_reading, and the steal counter by
// steal_per_reading. A one-thread job reads the wall clock four times (job start, thread
// start, thread end, job end) and the thread clock twice, so its thread lasts one second of
// which it runs cpu_per_reading, and the job lasts three.
std::atomic<int> wall_readings{0};
std::atomic<int> cpu_readings{0};
std::atomic<int> steal_readings{0};
double cpu_per_reading = 0.0;
double steal_per_reading = 0.0;

} // namespace

TEST_F(RunChecks, AJobKeptOffItsProcessorNamesTheShareAndTheCause) {
    const struct {
        const char* name;
        double cpu;
        double steal;        // per reading; a job reads it twice, 3 s × 2 processors apart
        const char* warning; // for each of the two jobs; null for none
    } cases[] = {
        {"the whole time on the processor", 1.0, 0.0, nullptr},
        {"a tenth held: within the noise", 0.9, 0.0, nullptr},
        {"other programs held it for 38 %", 0.62, 0.0,
         ": other programs held the processor for 38 % of this job; its score is too low by "
         "about as much"},
        {"the hypervisor took 20 % of the machine", 0.5, 1.2,
         ": other programs or the hypervisor held the processor for 50 % of this job (the "
         "hypervisor took 20 % of the machine's processor time for other guests); its score "
         "is too low by about as much"},
        {"a hypervisor that took next to nothing is not named", 0.5, 0.01,
         ": other programs held the processor for 50 % of this job; its score is too low by "
         "about as much"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wall_readings = 0;
        cpu_readings = 0;
        steal_readings = 0;
        cpu_per_reading = c.cpu;
        steal_per_reading = c.steal;
        environment.wall_seconds = [] { return 1.0 * wall_readings++; };
        environment.thread_cpu_seconds = [] { return cpu_per_reading * cpu_readings++; };
        environment.stolen_seconds = [] { return steal_per_reading * steal_readings++; };
        benchmark object = configured();
        ASSERT_EQ(benchmark_run(&object), STATUS_OK);

        const run_record record = record_object(&object);
        const std::vector<job_record>& jobs = record.median().jobs;
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_DOUBLE_EQ(processor_share(jobs[0].processor_time, 1), c.cpu);
        if (c.warning == nullptr) {
            EXPECT_TRUE(record.warnings.empty()) << record.warnings.front();
            continue;
        }
        ASSERT_EQ(record.warnings.size(), 2u);
        EXPECT_EQ(record.warnings[0], std::string("Single core | Non optimized") + c.warning);
        EXPECT_EQ(record.warnings[1], std::string("Single core | Optimized") + c.warning);
    }
}

namespace {

// Planted clocks that give every thread its own pace: the n-th thread to read a clock sees
// its wall clock advance n seconds per reading and its processor time 0.4 × n. A worker
// thread reads each twice, so the workers of one job last different times, and each ran 40 %
// of its own.
std::atomic<int> threads_seen{0};

double seconds_per_reading() {
    thread_local const double seconds = ++threads_seen;
    return seconds;
}

double paced_wall_seconds() {
    thread_local int readings = 0;
    return seconds_per_reading() * readings++;
}

double paced_thread_cpu_seconds() {
    thread_local int readings = 0;
    return 0.4 * seconds_per_reading() * readings++;
}

} // namespace

TEST_F(RunChecks, AJobsShareIsTakenOverTheWallTimesOfAllItsThreads) {
    threads_seen = 0;
    environment.wall_seconds = paced_wall_seconds;
    environment.thread_cpu_seconds = paced_thread_cpu_seconds;
    environment.processor_count = [] { return 4; };
    benchmark object{};
    object.execution_mode = MODE_MANUAL;
    object.core_count = 3;
    object.time_per_kernel = 0.5;
    environment.install(object);
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);

    // The job's own thread reads first; its three workers last 2, 3 and 4 s in some order.
    const run_record record = record_object(&object);
    ASSERT_EQ(record.median().jobs.size(), 1u);
    const job_processor_time& time = record.median().jobs[0].processor_time;
    EXPECT_DOUBLE_EQ(time.thread_wall_seconds, 9.0);
    EXPECT_NEAR(time.cpu_seconds, 3.6, 1e-12);
    EXPECT_NEAR(processor_share(time, 3), 0.4, 1e-12);
    ASSERT_EQ(record.warnings.size(), 1u);
    EXPECT_EQ(record.warnings[0], "Manual | Non optimized: other programs held the processors "
                                  "for 60 % of this job; its score is too low by about as much");
}

TEST(ProcessorShare, MoreThreadsThanProcessorsAndUnknownClocks) {
    const struct {
        const char* name;
        job_processor_time time;
        int threads;
        double share; // NaN: unknown
    } cases[] = {
        {"four threads on two processors, each ran half its time", {2.0, 4.0, 0.0, 1.0, 2}, 4, 1.0},
        {"four threads on two processors, a quarter each", {1.0, 4.0, 0.0, 1.0, 2}, 4, 0.5},
        {"two threads on two processors", {1.5, 2.0, 0.0, 1.0, 2}, 2, 0.75},
        {"the thread clock is unknown", {-1.0, 2.0, 0.0, 1.0, 2}, 2, NAN},
        {"no thread ran", {0.0, 0.0, 0.0, 0.0, 2}, 0, NAN},
    };
    for (const auto& c : cases) {
        const double share = processor_share(c.time, c.threads);
        if (std::isnan(c.share)) {
            EXPECT_TRUE(std::isnan(share)) << c.name << ": " << share;
        } else {
            EXPECT_DOUBLE_EQ(share, c.share) << c.name;
        }
    }
    EXPECT_TRUE(std::isnan(stolen_share({1.0, 1.0, -1.0, 1.0, 2}))) << "steal unknown";
    EXPECT_DOUBLE_EQ(stolen_share({1.0, 1.0, 0.5, 2.0, 2}), 0.125);
}

namespace {

// Readings of a planted probe clock: three tries lasting 5, 2 and 9 ms, in that order.
const double probe_readings[] = {0.000, 0.005, 0.005, 0.007, 0.007, 0.016};
int probe_reading = 0;

} // namespace

TEST(SpeedProbe, KeepsItsFastestTryNotItsSlowest) {
    // A slower try is one in which something else slowed the chain down; only the fastest
    // shows what the processor can do.
    probe_reading = 0;
    const double seconds =
        time_probe_chain(1000, 3, [] { return probe_readings[probe_reading++]; });
    EXPECT_EQ(probe_reading, 6);
    EXPECT_DOUBLE_EQ(seconds, 0.002);
}

namespace {

// A planted clock pair for a thread that is off its processor part of the time: each reading
// advances the wall clock 1/64 s and the thread's processor time 1/256 s (sums of both stay
// exact).
int planted_cpu_readings = 0;
int planted_wall_readings = 0;
double planted_thread_cpu() {
    return planted_cpu_readings++ / 256.0;
}
double planted_wall() {
    return planted_wall_readings++ / 64.0;
}

} // namespace

TEST(SpeedProbe, IsTimedOnTheThreadsProcessorTimeWhereTheSystemTellsIt) {
    const struct {
        const char* name;
        probe_clocks clocks;
        double seconds;
    } cases[] = {
        {"processor time known", {planted_thread_cpu, planted_wall}, 1 / 256.0},
        {"processor time unknown: the wall clock", {[] { return -1.0; }, planted_wall}, 1 / 64.0},
    };
    for (const auto& c : cases) {
        planted_cpu_readings = 0;
        planted_wall_readings = 0;
        const speed_probe probe(c.clocks);
        EXPECT_EQ(probe.measure(), c.seconds) << c.name;
        // Sized on the same clock: the first chain of 2^16 steps took c.seconds, more than an
        // eighth of the 20 ms target, and was scaled to it.
        EXPECT_NEAR(double(probe.steps()), 65536 * 0.020 / c.seconds, 1.0) << c.name;
    }
}

TEST(SpeedProbe, IsSizedToTakeItsTargetOnMachinesOfEverySpeed) {
    // A chain that takes the same time for every step, from a fast machine to one that takes
    // longer than the target for the smallest chain.
    for (const double seconds_per_step : {0.25e-9, 1e-9, 50e-9, 1e-6}) {
        const auto time_chain = [&](std::int64_t steps) { return steps * seconds_per_step; };
        const std::int64_t steps = size_probe_chain(0.020, time_chain);
        EXPECT_NEAR(time_chain(steps), 0.020, 0.0001) << seconds_per_step << " s per step";
    }
    // A clock that never advances gets no chain, and is found out before the chain it tries
    // grows to a second of work.
    std::int64_t longest_tried = 0;
    EXPECT_EQ(size_probe_chain(0.020,
                               [&](std::int64_t steps) {
                                   longest_tried = std::max(longest_tried, steps);
                                   return 0.0;
                               }),
              0);
    EXPECT_LE(longest_tried, std::int64_t{1} << 28);
}
