// The run loop: progress percentages and texts, aggregation of the threads' rates, failures
// of thread start and suite, a refused second run, and one short real run.

#include "benchmark/benchmark_object.h"
#include "kernels/suite.h"

#include "tests/fake_environment.h"
#include "tests/planted_suite_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct progress_call {
    int percent;
    std::string text;
};

// Records every progress call. Only the first worker of a job and, after the joins, the
// main thread report, so the calls never overlap.
struct progress_log {
    std::vector<progress_call> calls;

    static void record(void* user_data, int percent, const char* text) {
        static_cast<progress_log*>(user_data)->calls.push_back({percent, text});
    }
    void install(benchmark* object) {
        const progress_callback callback{this, record};
        benchmark_set_callback(object, &callback);
    }
    bool said_done() const { return !calls.empty() && calls.back().text == "Done!"; }
};

std::atomic<int> finished_suites{0};
std::atomic<int> started_suites{0};
std::atomic<int> starts_before_failure{0};

// Stands in for a suite: reports the 72 kernels like a timed run and files kernel k's rate
// as k (non-optimized) or 2k (optimized). It lingers a little so that a run loop that did
// not join its threads would be caught with unfinished suites.
int fake_suite(worker_context* context, double scale) {
    ++started_suites;
    for (int pass = 0; pass < 3; ++pass) {
        for (int kernel = 1; kernel <= 24; ++kernel) {
            if (context->progress_hook.function != nullptr) {
                context->progress_hook.function(context->progress_hook.user_data, kernel, pass);
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int k = 1; k <= 24; ++k) {
        context->result.rates[k - 1] = scale * k;
    }
    ++finished_suites;
    return 0;
}
int fake_non_optimized(worker_context* context) {
    return fake_suite(context, 1.0);
}
int fake_optimized(worker_context* context) {
    return fake_suite(context, 2.0);
}

std::atomic<int> suite_calls{0};

// Fails as the second suite run of the test, after the same pause as the others.
int fake_failing_second(worker_context* context) {
    if (suite_calls.fetch_add(1) == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished_suites;
        return 1;
    }
    return fake_suite(context, 1.0);
}

// Starts threads until a set number have started, then reports that it cannot.
platform::thread* failing_starter(platform::thread_function function, void* argument) {
    if (starts_before_failure.fetch_sub(1) <= 0) {
        return nullptr;
    }
    return platform::start_thread(function, argument);
}

void reset_counters(int starts_allowed) {
    finished_suites = 0;
    started_suites = 0;
    suite_calls = 0;
    starts_before_failure = starts_allowed;
}

// An object with the given settings, as the front end would configure it.
benchmark configured(execution_mode mode, int cores, double seconds) {
    benchmark object{};
    object.execution_mode = mode;
    object.core_count = cores;
    object.time_per_kernel = seconds;
    return object;
}

// Runs the engine on the suites and thread starter a test chooses; the real ones unless it
// says otherwise.
class run_loop_test : public ::testing::Test {
  protected:
    void use_fake_suites(suite_entry non_optimized, suite_entry optimized) {
        environment.use_suites(non_optimized, optimized);
    }

    // A configured object that runs in this test's environment.
    benchmark configured(execution_mode mode, int cores, double seconds) const {
        benchmark object = ::configured(mode, cores, seconds);
        environment.install(object);
        return object;
    }

    fake_environment environment;
};

} // namespace

TEST(RunLoopProgress, SixJobsClimbFromZeroTo99) {
    benchmark object = configured(MODE_FULL, 8, 0.5);
    benchmark_plan_jobs(&object);
    ASSERT_EQ(object.job_count, 6);
    progress_log log;
    log.install(&object);

    const int first[6] = {0, 16, 33, 50, 66, 83};
    const int last[6] = {16, 32, 49, 66, 82, 99};
    for (int job = 0; job < 6; ++job) {
        SCOPED_TRACE(job);
        object.next_job = job;
        log.calls.clear();
        for (int pass = 0; pass < 3; ++pass) {
            for (int kernel = 1; kernel <= 24; ++kernel) {
                benchmark_report_progress(&object, kernel, pass);
            }
        }
        ASSERT_EQ(log.calls.size(), 72u);
        EXPECT_EQ(log.calls.front().percent, first[job]);
        EXPECT_EQ(log.calls.back().percent, last[job]);
        // Kernel 12 of pass 1 is half of the job: 50 / 6 = 8 on top of the earlier jobs.
        EXPECT_EQ(log.calls[24 + 11].percent, 8 + first[job]);
        for (std::size_t i = 1; i < log.calls.size(); ++i) {
            EXPECT_LE(log.calls[i - 1].percent, log.calls[i].percent);
        }
    }
}

TEST(RunLoopProgress, SingleManualJobRunsFromOneTo100) {
    benchmark object = configured(MODE_MANUAL, 2, 0.5);
    benchmark_plan_jobs(&object);
    progress_log log;
    log.install(&object);

    benchmark_report_progress(&object, 1, 0);
    benchmark_report_progress(&object, 24, 2);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].percent, 1);
    EXPECT_EQ(log.calls[0].text, "Manual | Non optimized | Run 1/3 | Kernel 1/24 | Hydro fragment");
    EXPECT_EQ(log.calls[1].percent, 100);
    EXPECT_EQ(log.calls[1].text, "Manual | Non optimized | Run 3/3 | Kernel 24/24 | "
                                 "Find location of first minimum in array");
}

TEST(RunLoopProgress, TextNamesTheRunningJobPassAndKernel) {
    benchmark object = configured(MODE_FULL, 8, 0.5);
    benchmark_plan_jobs(&object);
    object.next_job = 4; // optimized Quad core
    progress_log log;
    log.install(&object);

    benchmark_report_progress(&object, 19, 1);
    benchmark_report_progress(&object, 15, 0);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(
        log.calls[0].text,
        "Quad core | Optimized | Run 2/3 | Kernel 19/24 | General linear recurrence equations");
    EXPECT_EQ(
        log.calls[1].text,
        "Quad core | Optimized | Run 1/3 | Kernel 15/24 | Casual Fortran.  Development version");
}

TEST_F(run_loop_test, JobsFileTheSummedRatesOfTheirThreads) {
    use_fake_suites(fake_non_optimized, fake_optimized);
    reset_counters(1000);
    benchmark object = configured(MODE_FULL, 5, 0.25);
    progress_log log;
    log.install(&object);

    ASSERT_EQ(benchmark_run(&object), STATUS_OK);

    // Plan per variant: Single core (1 thread), Quad core (4), Multi core (5).
    EXPECT_EQ(finished_suites.load(), 20);
    EXPECT_EQ(object.next_job, 6);
    EXPECT_EQ(valid_blocks(object), 6);
    const result_block& multi = object.results[VARIANT_OPTIMIZED][JOB_MULTI_CORE];
    EXPECT_EQ(multi.valid, 1);
    for (int k = 1; k <= 24; ++k) {
        EXPECT_EQ(multi.rates[k - 1], 5 * 2.0 * k);
        EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_QUAD_CORE].rates[k - 1], 4.0 * k);
        EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_SINGLE_CORE].rates[k - 1], 1.0 * k);
    }
    EXPECT_EQ(multi.maximum, 240.0);
    EXPECT_EQ(multi.minimum, 10.0);

    // Only each job's first thread reports: 72 lines per job, then "Done!" at 100.
    ASSERT_EQ(log.calls.size(), 6u * 72u + 1u);
    EXPECT_TRUE(log.said_done());
    EXPECT_EQ(log.calls.back().percent, 100);
    EXPECT_EQ(log.calls[72].text.rfind("Quad core | Non optimized | Run 1/3 | Kernel 1/24", 0), 0u);
    EXPECT_EQ(log.calls[6 * 72 - 1].percent, 99);
    for (std::size_t i = 1; i < log.calls.size(); ++i) {
        EXPECT_LE(log.calls[i - 1].percent, log.calls[i].percent);
    }

    // The run leaves the settings as they were; the core count the reports print is that of
    // the widest job. The date is "hh:mm dd/mm/yyyy".
    EXPECT_EQ(object.core_count, 5);
    EXPECT_EQ(object.time_per_kernel, 0.25);
    EXPECT_EQ(used_core_count(&object), 5);
    EXPECT_TRUE(std::regex_match(object.date, std::regex(R"(\d\d:\d\d \d\d/\d\d/\d{4})")))
        << object.date;
}

TEST_F(run_loop_test, WorkstationJobsGetEightTimesTheTime) {
    // A suite that files the time its context was given as every rate.
    use_fake_suites(
        [](worker_context* context) {
            for (double& rate : context->result.rates) {
                rate = context->time_per_kernel;
            }
            return 0;
        },
        fake_optimized);
    benchmark object = configured(MODE_WORKSTATION, 1, 0.5);
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_SINGLE_CORE].rates[0], 0.5);
    EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_WORKSTATION].rates[23], 4.0);
}

TEST_F(run_loop_test, AJobWithoutThreadsFilesZeroStatistics) {
    use_fake_suites(fake_non_optimized, fake_optimized);
    reset_counters(1000);
    benchmark object = configured(MODE_MANUAL, -1, 0.5);
    progress_log log;
    log.install(&object);

    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    EXPECT_EQ(started_suites.load(), 0);
    const result_block& manual = object.results[VARIANT_NON_OPTIMIZED][JOB_MANUAL];
    EXPECT_EQ(manual.valid, 1);
    EXPECT_EQ(manual.maximum, 0.0);
    EXPECT_EQ(manual.minimum, 0.0);
    EXPECT_EQ(manual.average, 0.0);
    EXPECT_EQ(manual.harmonic, 0.0);
    EXPECT_EQ(manual.score, 0.0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(log.said_done());
}

TEST_F(run_loop_test, ThreadStartFailureJoinsStartedThreadsAndStopsTheRun) {
    use_fake_suites(fake_non_optimized, fake_optimized);
    struct failure_case {
        const char* name;
        int starts_allowed;
        int finished;         // suites that ran to their end
        int valid;            // blocks filed before the failure
        std::size_t progress; // lines reported before the failure
    };
    // Full mode with 2 cores: Single core (1 thread), Multi core (2), then optimized.
    const failure_case cases[] = {
        {"first thread", 0, 0, 0, 0},
        {"second thread of the multi-core job", 2, 2, 1, 2 * 72},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_counters(c.starts_allowed);
        environment.start_thread = failing_starter;
        benchmark object = configured(MODE_FULL, 2, 0.5);
        progress_log log;
        log.install(&object);

        EXPECT_EQ(benchmark_run(&object), STATUS_THREAD_START_FAILED);
        EXPECT_EQ(finished_suites.load(), c.finished);
        EXPECT_EQ(started_suites.load(), c.finished);
        EXPECT_EQ(valid_blocks(object), c.valid);
        EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_MULTI_CORE].valid, 0);
        EXPECT_EQ(object.next_job, c.valid); // stopped at the failed job
        EXPECT_EQ(log.calls.size(), c.progress);
        EXPECT_FALSE(log.said_done());
        // No later job tried to start a thread.
        EXPECT_EQ(starts_before_failure.load(), -1);
    }
}

TEST_F(run_loop_test, FailedSuiteFailsItsJobAndStopsTheRun) {
    use_fake_suites(fake_failing_second, fake_optimized);
    reset_counters(1000);
    benchmark object = configured(MODE_FULL, 2, 0.5);
    progress_log log;
    log.install(&object);

    EXPECT_EQ(benchmark_run(&object), STATUS_SUITE_FAILED);
    // The multi-core job's other thread still ran to its end and was joined.
    EXPECT_EQ(finished_suites.load(), 3);
    EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_SINGLE_CORE].valid, 1);
    EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_MULTI_CORE].valid, 0);
    EXPECT_EQ(object.results[VARIANT_NON_OPTIMIZED][JOB_MULTI_CORE].rates[0], 0.0);
    EXPECT_EQ(valid_blocks(object), 1);
    EXPECT_EQ(object.next_job, 1);
    EXPECT_FALSE(log.said_done());
}

TEST_F(run_loop_test, SecondRunIsRefusedAndChangesNothing) {
    use_fake_suites(fake_non_optimized, fake_optimized);
    reset_counters(1000);
    benchmark object = configured(MODE_MANUAL, 1, 0.5);
    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    object.date = "marker"; // a second run would stamp a new date

    result_block before[BUILD_VARIANT_COUNT][JOB_TYPE_COUNT];
    std::memcpy(before, object.results, sizeof before);
    progress_log log;
    log.install(&object);

    EXPECT_EQ(benchmark_run(&object), STATUS_ALREADY_RUN);
    EXPECT_EQ(object.job_count, 1);
    EXPECT_EQ(object.next_job, 1);
    EXPECT_EQ(object.date, "marker");
    EXPECT_EQ(std::memcmp(before, object.results, sizeof before), 0);
    EXPECT_EQ(started_suites.load(), 1);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(run_loop_test, ShortRealRunGivesFiniteRates) {
    // The real non-optimized suite at 10 ms per kernel; one thread keeps the test short,
    // and the fake suites above cover several threads.
    benchmark object = configured(MODE_MANUAL, 1, 0.01);
    progress_log log;
    log.install(&object);

    ASSERT_EQ(benchmark_run(&object), STATUS_OK);

    // Every rate is a count of operations over a positive time: the suite's clock advances
    // every millisecond on every platform, so no 10 ms run reads as nothing.
    const result_block& manual = object.results[VARIANT_NON_OPTIMIZED][JOB_MANUAL];
    EXPECT_EQ(manual.valid, 1);
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        EXPECT_TRUE(std::isfinite(manual.rates[k])) << "kernel " << k + 1;
        EXPECT_GT(manual.rates[k], 0.0) << "kernel " << k + 1;
    }

    ASSERT_EQ(log.calls.size(), 73u);
    for (int i = 0; i < 72; ++i) {
        const int pass = i / 24;
        const int kernel = i % 24 + 1;
        const std::string expected = "Manual | Non optimized | Run " + std::to_string(pass + 1) +
                                     "/3 | Kernel " + std::to_string(kernel) + "/24 | " +
                                     kernel_names[kernel - 1];
        EXPECT_EQ(log.calls[i].text, expected);
    }
    EXPECT_EQ(log.calls[71].percent, 100);
    EXPECT_TRUE(log.said_done());
}

namespace {

// The suite's measurement as a worker thread makes it, on the planted clock with the
// overhead measurement that never lets a reading be clean (an end-of-kernel call found to
// cost 1 ms, ten times a whole repetition): see the suite driver's tests. The clock starts
// at planted_start seconds, so that a deadline on the real clock can fall inside the
// measurement. One thread at a time: the clock reads one suite's records.
double planted_start = 0.0;
int suite_on_contended_clock(worker_context* context) {
    ++started_suites;
    auto space = std::make_unique<kernel_space>();
    auto timing = std::make_unique<kernel_timing>();
    suite_params params{context->time_per_kernel, context->deadline};
    const suite_instance& instance = suite_optimized::instance; // the quicker of the two
    {
        planted_suite_clock::planted clock(instance, timing.get(), 1000.0);
        planted_suite_clock::current.microseconds = planted_start * 1.0e6;
        instance.run_suite_passes(space.get(), timing.get(), &params, &context->progress_hook);
    }
    ++finished_suites;
    if (timing->stopped) {
        return SUITE_STOPPED;
    }
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        context->result.rates[k - 1] = timing->pass_rates[0][k];
    }
    context->unclean_kernels = timing->unclean_kernels;
    return SUITE_COMPLETE;
}

} // namespace

TEST_F(run_loop_test, ARunWhoseReadingsAreNeverCleanEndsWithItsContentionWarning) {
    use_fake_suites(suite_on_contended_clock, fake_optimized);
    reset_counters(1000);
    planted_start = 0.0;
    benchmark object = configured(MODE_MANUAL, 1, 0.05);
    progress_log log;
    log.install(&object);

    ASSERT_EQ(benchmark_run(&object), STATUS_OK);
    EXPECT_TRUE(log.said_done());
    const result_block& manual = object.results[VARIANT_NON_OPTIMIZED][JOB_MANUAL];
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        EXPECT_TRUE(std::isfinite(manual.rates[k]) && manual.rates[k] > 0.0) << k + 1;
    }
    ASSERT_EQ(object.warnings.size(), object.warning_kinds.size());
    int named = 0;
    for (std::size_t i = 0; i < object.warnings.size(); ++i) {
        if (object.warnings[i].find("could not be timed cleanly") == std::string::npos) {
            continue;
        }
        ++named;
        EXPECT_EQ(object.warning_kinds[i], WARNING_CONTENTION);
        EXPECT_EQ(object.warnings[i].rfind("Manual | Non optimized: kernels 1, 2, 3, ", 0), 0u)
            << object.warnings[i];
        EXPECT_NE(object.warnings[i].find(", 22, 23 and 24 could not"), std::string::npos)
            << object.warnings[i];
        // Files written without kinds are sorted by words: these must read as contention.
        EXPECT_EQ(warning_kind_of_text(object.warnings[i]), WARNING_CONTENTION);
    }
    EXPECT_EQ(named, 1);
}

TEST_F(run_loop_test, ADeadlineStopsTheRunWithoutResultsAndJoinsEveryThread) {
    // Passed before the first job, the run starts none; passing within a job's measurement
    // (on the planted clock), its thread stops at its next kernel run and no later job runs.
    const struct {
        const char* name;
        double planted_start_before_deadline; // negative: the deadline has already passed
        int suites_started;
    } cases[] = {
        {"passed before the first job", -1.0, 0},
        {"passing during the first job", 2.0, 1},
    };
    for (const auto& c : cases) {
        use_fake_suites(suite_on_contended_clock, fake_optimized);
        reset_counters(1000);
        benchmark object = configured(MODE_FULL, 1, 0.05);
        progress_log log;
        log.install(&object);
        const double now = benchmark_clock_seconds();
        const double deadline = c.planted_start_before_deadline < 0.0 ? now : now + 1000.0;
        planted_start = deadline - c.planted_start_before_deadline;
        ASSERT_EQ(benchmark_set_deadline(&object, deadline), STATUS_OK);

        EXPECT_EQ(benchmark_run(&object), STATUS_TIME_LIMIT) << c.name;
        EXPECT_EQ(started_suites.load(), c.suites_started) << c.name;
        EXPECT_EQ(finished_suites.load(), started_suites.load()) << c.name;
        EXPECT_EQ(valid_blocks(object), 0) << c.name;
        EXPECT_EQ(object.next_job, 0) << c.name;
        EXPECT_FALSE(log.said_done()) << c.name;
        EXPECT_TRUE(object.warnings.empty()) << c.name;
    }
    benchmark object = configured(MODE_MANUAL, 1, 0.05);
    EXPECT_EQ(benchmark_set_deadline(&object, -1.0), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(benchmark_set_deadline(&object, std::nan("")), STATUS_BAD_ARGUMENT);
    EXPECT_EQ(object.deadline, 0.0);
}
