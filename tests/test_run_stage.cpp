// The run stage of the front end: the summary after a run, one clear error line when the run
// fails, and the cross-check that repeated runs share. The suites are replaced by quick fakes,
// so nothing here measures anything.

#include "app/run_stage.h"
#include "benchmark/benchmark_object.h"
#include "benchmark/verification.h"
#include "kernels/suite.h"
#include "tests/fake_environment.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixed rates per variant, so that the summary's figures are known in advance.
int fake_unoptimized_suite(worker_context* context) {
    // Gives each kernel the same rate, so an average over them is again 4.0. The run loop sums the
    // rates of a job's threads, so a job with n threads files 4.0 * n.
    for (double& rate : context->result.rates) {
        rate = 4.0;
    }
    return 0;
}

// Files 50, far from the other fake's 4, so that a summary figure taken from the optimized results
// would stand out in the expected text.
int fake_optimized_suite(worker_context* context) {
    for (double& rate : context->result.rates) {
        rate = 50.0;
    }
    return 0;
}

// A non-zero return alone makes the run loop fail the job; no allocation is tried here, though the
// expected error line speaks of memory.
int failing_suite(worker_context*) {
    return 1;
}

// Null is how a starter reports that it could not start a thread; the suite function it was handed
// is never called.
platform::thread* refusing_starter(platform::thread_function, void*) {
    return nullptr;
}

// One object through the run stage as the run command takes a run without --repeat.
benchmark_status run_and_print(benchmark* object, std::FILE* out, std::FILE* err) {
    // On failure the error line has already gone to err by the time this returns, so the caller
    // only has to leave out the summary.
    const benchmark_status status = run_repetitions_or_report_failure({object}, out, err);
    if (status == STATUS_OK) {
        print_summary_and_warnings(record_object(object), out, err);
    }
    return status;
}

// Gives each test a new object on the fake suites and two empty streams. A test that changes
// environment afterwards has to install it again before running.
class RunStage : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first because the lines below dereference object; a fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_NE(object, nullptr);
        environment.use_suites(fake_unoptimized_suite, fake_optimized_suite);
        environment.install(*object);
        ASSERT_NE(out.get(), nullptr);
        ASSERT_NE(err.get(), nullptr);
        // 0.5 s is 500 of the clock's 1 ms steps, well above the 20 below which a run warns, so
        // tests can expect an empty err.
        benchmark_set_time(object.get(), 0.5); // the fakes take no time at all
    }
    int run() { return run_and_print(object.get(), out.get(), err.get()); }

    benchmark_ptr object{benchmark_create()};
    scratch_file out;
    scratch_file err;
    fake_environment environment;
};

} // namespace

TEST_F(RunStage, FullRunOnOneCoreEndsTheProgressLineAndPrintsTheNonOptimizedSummary) {
    benchmark_set_mode(object.get(), MODE_FULL);
    benchmark_set_cores(object.get(), 1);
    EXPECT_EQ(run(), 0);
    // Multi core and Quad core repeat the one-thread figure, hence x1.0; four threads filing 4.0
    // each would have summed to 16.00.
    EXPECT_EQ(out.contents(), "\n\n"
                              "OVERALL RESULT - 4.00  \n"
                              "\n"
                              "Single core    - 4.00  \n"
                              "Multi core     - 4.00   (ratio x1.0)\n"
                              "Quad core      - 4.00   (ratio x1.0)\n");
    EXPECT_EQ(err.contents(), "");
}

TEST_F(RunStage, ManualRunPrintsTheManualLine) {
    benchmark_set_mode(object.get(), MODE_MANUAL);
    benchmark_set_cores(object.get(), 2); // two fake threads: their rates add up
    EXPECT_EQ(run(), 0);
    // Two threads at 4.0 give 8.00. With only the manual job run, the overall figure and the ratio
    // print as zero.
    EXPECT_EQ(out.contents(), "\n\n"
                              "OVERALL RESULT - 0.000 \n"
                              "\n"
                              "Manual         - 8.00   (ratio x0.0)\n");
}

TEST_F(RunStage, FailedRunsEndTheLineAndExplainOnStandardError) {
    const struct {
        const char* name;
        bool refuse_threads;
        suite_entry suite;
        const char* error;
    } cases[] = {
        {"thread start", true, fake_unoptimized_suite,
         "morvanic-benchmark: the run failed: a worker thread could not be started\n"},
        {"suite failure", false, failing_suite,
         "morvanic-benchmark: the run failed: a suite run could not allocate its memory\n"},
    };
    for (const auto& c : cases) {
        // An object runs only once, so each case needs its own.
        benchmark_ptr fresh(benchmark_create());
        ASSERT_NE(fresh, nullptr);
        benchmark_set_mode(fresh.get(), MODE_FULL);
        benchmark_set_cores(fresh.get(), 2);
        // Changes a copy, so that one case's fault does not carry over into the next.
        fake_environment failing = environment;
        // The suite failure case needs the real starter: its suite must run on a thread to return
        // its error.
        failing.start_thread = c.refuse_threads ? refusing_starter : platform::start_thread;
        // Replacing this entry is enough, as full mode runs the non-optimized jobs first and stops
        // at the first failure.
        failing.non_optimized.entry = c.suite;
        failing.install(*fresh);
        scratch_file fresh_out;
        scratch_file fresh_err;
        EXPECT_NE(run_and_print(fresh.get(), fresh_out.get(), fresh_err.get()), 0) << c.name;
        // No summary: only the line end, so that the error stands on its own line.
        EXPECT_EQ(fresh_out.contents(), "\n") << c.name;
        EXPECT_EQ(fresh_err.contents(), c.error) << c.name;
    }
}

TEST_F(RunStage, SecondRunOfTheSameObjectIsRefusedWithoutASummary) {
    benchmark_set_mode(object.get(), MODE_MANUAL);
    benchmark_set_cores(object.get(), 1);
    ASSERT_EQ(run(), 0);
    // The first run has already written its summary to out, so the refused run gets streams of its
    // own.
    scratch_file second_out;
    scratch_file second_err;
    EXPECT_NE(run_and_print(object.get(), second_out.get(), second_err.get()), 0);
    EXPECT_EQ(second_out.contents(), "\n");
    EXPECT_EQ(second_err.contents(), "morvanic-benchmark: the run failed: the benchmark has "
                                     "already run\n");
}

TEST_F(RunStage, WarningsFollowTheSummaryOnStandardError) {
    benchmark_set_mode(object.get(), MODE_MANUAL);
    benchmark_set_cores(object.get(), 1);
    // Overrides the 0.5 s from SetUp: 0.01 s is 10 steps of 1 ms, under the limit of 20.
    benchmark_set_time(object.get(), 0.01);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(out.contents(), "\n\n"
                              "OVERALL RESULT - 0.000 \n"
                              "\n"
                              "Manual         - 4.00   (ratio x0.0)\n");
    EXPECT_EQ(err.contents(),
              "morvanic-benchmark: warning: the time per kernel (0.01 s) is shorter than 20 steps "
              "of the suite's clock (1 ms each): the kernel runs are timed too coarsely for "
              "exact rates\n");
}

TEST_F(RunStage, InstancesThatDisagreeStopTheRunWithOneLineNamingPassAndKernel) {
    // The optimized instance leaves one value changed at the end of the second pass.
    environment.optimized.run_kernels = [](kernel_space* space, kernel_timing* timing,
                                           suite_params* params, const kernel_progress_hook* hook) {
        // Runs the real kernels, so the two instances agree in everything but the change made
        // below.
        suite_optimized::instance.run_kernels(space, timing, params, hook);
        // pass_index counts from 0, so 1 is the pass that the message calls 2 of 3. The change
        // follows the whole pass, so it is reported at the last kernel, 24.
        if (timing->pass_index == 1) {
            space->x[0] += 1.0;
        }
    };
    // SetUp installed the environment before run_kernels was replaced.
    environment.install(*object);
    benchmark_set_mode(object.get(), MODE_MANUAL);
    benchmark_set_cores(object.get(), 1);
    EXPECT_EQ(run(), STATUS_VERIFICATION_FAILED);
    // Not even the line end of a failed run appears, because the cross-check stops things before
    // any job starts.
    EXPECT_EQ(out.contents(), "");
    EXPECT_EQ(err.contents(),
              "morvanic-benchmark: the optimized build computes different values from the "
              "reference build, first in pass 2 of 3, kernel 24 (Find location of first minimum "
              "in array): it is miscompiled or built with value-changing flags, so no job runs\n");
}

TEST_F(RunStage, RepetitionsCarryTheCrossCheckTheFirstOneMade) {
    // The cross-check runs once, in the first repetition; every later one holds its verdict
    // and fingerprints, as the results file of whichever repetition is the median shows them.
    static int checked_passes;
    // A static can be used in the lambda without a capture; setting it here restarts the count if
    // the test is repeated in one process.
    checked_passes = 0;
    // The fake suites never call run_kernels, so the jobs add nothing to this count.
    environment.non_optimized.run_kernels = [](kernel_space* space, kernel_timing* timing,
                                               suite_params* params,
                                               const kernel_progress_hook* hook) {
        ++checked_passes;
        suite_unoptimized::instance.run_kernels(space, timing, params, hook);
    };
    // owned keeps the objects alive while repetitions holds plain pointers to them; growing the
    // vector moves the owners, not the objects.
    std::vector<benchmark_ptr> owned;
    std::vector<benchmark*> repetitions;
    for (int i = 0; i < 3; ++i) {
        owned.emplace_back(benchmark_create());
        ASSERT_NE(owned.back(), nullptr);
        benchmark* repetition = owned.back().get();
        benchmark_set_mode(repetition, MODE_MANUAL);
        benchmark_set_cores(repetition, 1);
        benchmark_set_time(repetition, 0.5);
        environment.install(*repetition);
        repetitions.push_back(repetition);
    }
    ASSERT_EQ(run_repetitions_or_report_failure(repetitions, out.get(), err.get()), STATUS_OK);
    // One call per pass of a single check; checking all three repetitions would give three times
    // as many.
    EXPECT_EQ(checked_passes, PASS_COUNT);

    instance_fingerprints expected{};
    // Computed straight from the real instance, past the counting wrapper, as a reference
    // independent of the run.
    ASSERT_TRUE(fingerprint_instance(suite_unoptimized::instance, &expected));
    for (int i = 0; i < 3; ++i) {
        benchmark_verification verification{};
        benchmark_get_verification(repetitions[i], &verification);
        EXPECT_EQ(verification.verdict, VERIFICATION_PASSED) << "repetition " << i + 1;
        // Both variants are held to the same reference, since a passed check means that the two
        // builds computed identical values.
        for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
            EXPECT_EQ(std::memcmp(verification.fingerprints[variant], expected.values,
                                  sizeof expected.values),
                      0)
                << "repetition " << i + 1 << ", variant " << variant;
        }
    }
}
