// The result snapshot: substituted blocks, variant scores, ratios and cut texts; and the
// number of decimals with which scores are printed.

#include "benchmark/benchmark_object.h"
#include "benchmark/statistics.h"
#include "report/printing_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// Every job type files a constant rate of its own, so each job's score is that rate; the
// optimized variant files three times the non-optimized one.
double filed_rate(int type, int variant) {
    // The single-core rate 2.0 is the divisor of the ratios, so their expected values are exact:
    // 16 / 2 = 8 for Multi core, 8 / 2 = 4 for Quad core, 32 / 2 = 16 for Workstation. A changed
    // rate here changes the expected ratios and scores of the plan table too.
    const double rates[JOB_TYPE_COUNT] = {5.0, 2.0, 16.0, 8.0, 32.0}; // by job_type
    return rates[type] * (variant == VARIANT_OPTIMIZED ? 3.0 : 1.0);
}

// An object whose planned jobs have filed their blocks as the run loop would.
std::unique_ptr<benchmark> filed_object(execution_mode mode, int cores) {
    auto object = std::make_unique<benchmark>();
    object->execution_mode = mode;
    object->core_count = cores;
    object->time_per_kernel = 0.5;
    // The mode and the core count must be set before this call, because the job list it makes
    // depends on them. Only the blocks of planned jobs are filled below, so the snapshot has to
    // deal with the ones left empty.
    benchmark_plan_jobs(object.get());
    for (int i = 0; i < object->job_count; ++i) {
        const benchmark_job& job = object->jobs[i];
        result_block& block = object->results[job.build_variant][job.job_type];
        // With the same rate for every kernel, each kind of mean over the block is that rate, up
        // to rounding. That lets the tests work out scores by hand.
        for (double& rate : block.rates) {
            rate = filed_rate(job.job_type, job.build_variant);
        }
        compute_block_statistics(&block);
    }
    object->next_job = object->job_count;
    return object;
}

// One plan and what its non-optimized variant should hold. The optimized variant needs no columns
// of its own: its factor 3 multiplies the score and cancels out of the ratios.
struct plan_case {
    const char* name;
    execution_mode mode;
    int cores;
    int valid[JOB_TYPE_COUNT];        // non-optimized blocks after the snapshot, by job_type
    bool substituted[JOB_TYPE_COUNT]; // copies of the single-core block
    double ratio[JOB_TYPE_COUNT];
    double score; // non-optimized variant
};

} // namespace

// The expected score is the cube root of the product of the single, multi and quad core scores,
// after substitution. Full with 3 cores has no quad-core job, so that block is a copy of the
// single-core one: cbrt(2 * 16 * 2) = 4. With 1 core all three are 2, which gives 2. The
// Workstation block does not enter the score, so both plans with 8 cores expect cbrt(2 * 16 * 8).
TEST(ResultSnapshot, EveryPlanGivesItsBlocksScoresAndRatios) {
    // job_type order: Manual, Single core, Multi core, Quad core, Workstation.
    const plan_case cases[] = {
        {"Manual", MODE_MANUAL, 4, {1, 0, 0, 0, 0}, {}, {0, 0, 0, 0, 0}, 0.0},
        {"Full, 1 core", MODE_FULL, 1, {0, 1, 1, 1, 0}, {0, 0, 1, 1, 0}, {0, 1, 1, 1, 0}, 2.0},
        {"Full, 3 cores",
         MODE_FULL,
         3,
         {0, 1, 1, 1, 0},
         {0, 0, 0, 1, 0},
         {0, 1, 8, 1, 0},
         std::cbrt(2.0 * 16.0 * 2.0)},
        {"Full, 8 cores",
         MODE_FULL,
         8,
         {0, 1, 1, 1, 0},
         {},
         {0, 1, 8, 4, 0},
         std::cbrt(2.0 * 16.0 * 8.0)},
        {"Workstation, 1 core",
         MODE_WORKSTATION,
         1,
         {0, 1, 1, 1, 1},
         {0, 0, 1, 1, 0},
         {0, 1, 1, 1, 16},
         2.0},
        {"Workstation, 8 cores",
         MODE_WORKSTATION,
         8,
         {0, 1, 1, 1, 1},
         {},
         {0, 1, 8, 4, 16},
         std::cbrt(2.0 * 16.0 * 8.0)},
    };
    for (const plan_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = filed_object(c.mode, c.cores);
        benchmark_results results;
        benchmark_get_results(object.get(), &results);

        EXPECT_EQ(results.core_count, c.cores);
        const variant_results& plain = results.variants[VARIANT_NON_OPTIMIZED];
        const variant_results& optimized = results.variants[VARIANT_OPTIMIZED];
        EXPECT_NEAR(plain.score, c.score, 1e-12);
        // Manual mode runs no optimized job: that variant stays empty with score 0.
        EXPECT_NEAR(optimized.score, c.mode == MODE_MANUAL ? 0.0 : 3.0 * c.score, 1e-12);

        const result_block& single = plain.blocks[JOB_SINGLE_CORE];
        for (int type = 0; type < JOB_TYPE_COUNT; ++type) {
            SCOPED_TRACE(job_type_names[type]);
            const result_block& block = plain.blocks[type];
            EXPECT_EQ(block.valid, c.valid[type]);
            EXPECT_NEAR(block.ratio, c.ratio[type], 1e-12);
            EXPECT_EQ(optimized.blocks[type].valid, c.mode == MODE_MANUAL ? 0 : c.valid[type]);
            EXPECT_NEAR(optimized.blocks[type].ratio, c.mode == MODE_MANUAL ? 0 : c.ratio[type],
                        1e-12);
            // A substituted block is a copy, so it is compared exactly, rates included. On 3 cores
            // the Quad core block must hold the single-core 2.0 and not the 8.0 that filed_rate
            // has for its type.
            if (c.substituted[type]) {
                EXPECT_EQ(block.score, single.score);
                EXPECT_EQ(block.maximum, single.maximum);
                EXPECT_EQ(std::memcmp(block.rates, single.rates, sizeof block.rates), 0);
            } else if (block.valid) {
                EXPECT_EQ(block.rates[0], filed_rate(type, VARIANT_NON_OPTIMIZED));
            }
        }
    }
}

// The ratios divide by the single-core score without a guard. Once it is 0, Single core gives 0 /
// 0, Multi core gives 16 / 0, and Manual, which Full mode does not run, also gives 0 / 0.
TEST(ResultSnapshot, ZeroSingleCoreScoreGivesFloatingPointQuotients) {
    auto object = filed_object(MODE_FULL, 3);
    result_block& single = object->results[VARIANT_NON_OPTIMIZED][JOB_SINGLE_CORE];
    // One zero rate is enough, since it makes the product under the geometric mean zero. The
    // statistics must be computed again afterwards, because the snapshot works from the block's
    // stored score.
    single.rates[5] = 0.0;
    compute_block_statistics(&single);

    benchmark_results results;
    benchmark_get_results(object.get(), &results);
    const variant_results& plain = results.variants[VARIANT_NON_OPTIMIZED];
    EXPECT_TRUE(std::isnan(plain.blocks[JOB_SINGLE_CORE].ratio));
    EXPECT_TRUE(std::isinf(plain.blocks[JOB_MULTI_CORE].ratio));
    EXPECT_TRUE(std::isnan(plain.blocks[JOB_MANUAL].ratio)); // 0 / 0
    // The total comes from the blocks' scores and not from their ratios, so it is 0 and no NaN
    // spreads into it.
    EXPECT_EQ(plain.score, 0.0);
}

TEST(ResultSnapshot, BeforeAnyRunEverythingIsEmpty) {
    benchmark_ptr object(benchmark_create());
    ASSERT_NE(object, nullptr);
    benchmark_results results;
    std::memset(&results, 0x5A, sizeof results); // every byte must be rewritten
    EXPECT_EQ(benchmark_get_results(object.get(), &results), &results);

    EXPECT_STREQ(results.date, "");
    EXPECT_STREQ(results.comment, "");
    EXPECT_EQ(results.core_count, object->core_count);
    for (const variant_results& variant : results.variants) {
        EXPECT_EQ(variant.score, 0.0);
        for (const result_block& block : variant.blocks) {
            EXPECT_EQ(block.valid, 0);
            // No job has run here, and the ratio is a plain 0, unlike the NaN that a zero
            // single-core score gives after a run.
            EXPECT_EQ(block.ratio, 0.0);
            EXPECT_EQ(block.score, 0.0);
        }
    }
}

// The memcmp of the two snapshots also covers padding and the bytes behind the text terminators.
// Both structures start uninitialized, so a snapshot that left some of its bytes unwritten could
// make them differ.
TEST(ResultSnapshot, TwoSnapshotsAreIdenticalAndLeaveTheObjectAlone) {
    auto object = filed_object(MODE_WORKSTATION, 8);
    object->date = "09:05 01/02/2027";
    object->comment = "overnight run";
    // The ratios are worked out in the snapshot. This copy of the object's own blocks shows that
    // nothing is written back to them.
    result_block before[BUILD_VARIANT_COUNT][JOB_TYPE_COUNT];
    std::memcpy(before, object->results, sizeof before);

    benchmark_results first;
    benchmark_results second;
    benchmark_get_results(object.get(), &first);
    benchmark_get_results(object.get(), &second);

    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(std::memcmp(before, object->results, sizeof before), 0);
    EXPECT_STREQ(first.date, "09:05 01/02/2027");
    EXPECT_STREQ(first.comment, "overnight run");
}

// A comment keeps at most 127 bytes and a date at most 31. A character that would cross the limit
// is dropped whole: 126 letters and a 2-byte character make 128 bytes, so only the 126 letters
// stay, while 125 letters and the same character make 127 and fit.
TEST(ResultSnapshot, TextsAreCutWithoutSplittingACharacter) {
    const std::string e_acute = "\xC3\xA9";       // 2 bytes
    const std::string euro = "\xE2\x82\xAC";      // 3 bytes
    const std::string emoji = "\xF0\x9F\x98\x80"; // 4 bytes
    struct cut_case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string a126(126, 'a');
    const cut_case comments[] = {
        {"short", "caf" + e_acute, "caf" + e_acute},
        {"127 ASCII bytes fit", std::string(127, 'b'), std::string(127, 'b')},
        {"long ASCII", std::string(200, 'c'), std::string(127, 'c')},
        {"2-byte character across the limit", a126 + e_acute + "tail", a126},
        {"3-byte character across the limit", std::string(125, 'a') + euro + "x",
         std::string(125, 'a')},
        {"4-byte character across the limit", std::string(124, 'a') + emoji, std::string(124, 'a')},
        {"character ending at the limit", std::string(125, 'a') + e_acute + "z",
         std::string(125, 'a') + e_acute},
    };
    benchmark object{};
    benchmark_results results;
    for (const cut_case& c : comments) {
        SCOPED_TRACE(c.name);
        object.comment = c.text;
        benchmark_get_results(&object, &results);
        EXPECT_EQ(std::string(results.comment), c.expected);
    }

    // 30 digits and 2 bytes make 32, one more than a date can keep, so the text ends after the
    // digits.
    object.date = std::string(30, '1') + e_acute;
    benchmark_get_results(&object, &results);
    EXPECT_EQ(std::string(results.date), std::string(30, '1'));
    object.date = std::string(40, '2');
    benchmark_get_results(&object, &results);
    EXPECT_EQ(std::string(results.date), std::string(31, '2'));
}

// The limits are strict: above 100 no decimals, above 10 one, above 1 two, otherwise three. The
// value itself is compared and not its magnitude, so -500 gets three, and NaN gets three as well
// because it is above nothing.
TEST(ScorePrecision, DecimalsFollowTheSizeOfTheValue) {
    const struct {
        double value;
        int decimals;
    } cases[] = {
        {1234.5, 0},
        {100.001, 0},
        {100.0, 1},
        {10.5, 1},
        {10.0, 2},
        {1.001, 2},
        {1.0, 3},
        {0.5, 3},
        {0.0, 3},
        {-0.0, 3},
        {-7.0, 3},
        {-500.0, 3},
        {std::numeric_limits<double>::quiet_NaN(), 3},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(score_precision(c.value), c.decimals) << c.value;
    }
}
