// The console summary printed after a run, from hand-made result snapshots.

#include "report/console_summary.h"
#include "report_snapshots.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The summary as write_summary writes it for a run of one repetition.
std::string summary_text(const benchmark_results& results) {
    scratch_file out;
    // EXPECT_NE only records the failure, and ASSERT_NE cannot be used in a function that returns
    // a value, so the check below has to leave by itself before the null stream reaches
    // write_summary.
    EXPECT_NE(out.get(), nullptr);
    if (out.get() == nullptr) {
        return {};
    }
    write_summary(report_test::record_of_snapshot(report_test::example_info("CPU"), results),
                  out.get());
    return out.contents();
}

// A valid block whose maximum and minimum are twice and half its score, so a summary that printed
// the wrong figure would not match. A score of 100 comes with 200 and 50. Fields not set here stay
// zero.
result_block block(double score, double ratio) {
    result_block filled{};
    filled.valid = 1;
    filled.score = score;
    filled.ratio = ratio;
    filled.maximum = score * 2.0;
    filled.minimum = score / 2.0;
    return filled;
}

// Optimized results never reach the summary: give them values that would stand out.
void fill_optimized(benchmark_results& results) {
    variant_results& optimized = results.variants[VARIANT_OPTIMIZED];
    optimized.score = 777.0;
    // Each block is replaced whole, its valid flag included, so a test that wants one of them
    // invalid must clear the flag after this call.
    for (result_block& each : optimized.blocks) {
        each = block(999.0, 9.0);
    }
}

} // namespace

// Scores are padded to six characters, and a ratio follows after one more space. 150.6 lies above
// 100 and prints without decimals as 151, while exactly 100 keeps one. The overall score is
// printed as stored, not worked out from the blocks. The single-core line shows no ratio, although
// its block holds 1.0.
TEST(Summary, FullRunOnTwoCoresShowsTheSubstitutedQuadCoreWithRatioOne) {
    benchmark_results results{};
    results.core_count = 2;
    variant_results& plain = results.variants[VARIANT_NON_OPTIMIZED];
    plain.score = 150.6;
    plain.blocks[JOB_SINGLE_CORE] = block(100.0, 1.0);
    plain.blocks[JOB_MULTI_CORE] = block(1000.25, 10.0025);
    plain.blocks[JOB_QUAD_CORE] = block(100.0, 1.0); // the copy of the single-core block
    fill_optimized(results);
    results.variants[VARIANT_OPTIMIZED].blocks[JOB_MANUAL].valid = 0;

    EXPECT_EQ(summary_text(results), "OVERALL RESULT - 151   \n"
                                     "\n"
                                     "Single core    - 100.0 \n"
                                     "Multi core     - 1000   (ratio x10.0)\n"
                                     "Quad core      - 100.0  (ratio x1.0)\n");
}

TEST(Summary, FullRunOnOneCoreShowsBothSubstitutedBlocks) {
    benchmark_results results{};
    variant_results& plain = results.variants[VARIANT_NON_OPTIMIZED];
    plain.score = 2.5;
    plain.blocks[JOB_SINGLE_CORE] = block(2.5, 1.0);
    plain.blocks[JOB_MULTI_CORE] = block(2.5, 1.0);
    plain.blocks[JOB_QUAD_CORE] = block(2.5, 1.0);

    EXPECT_EQ(summary_text(results), "OVERALL RESULT - 2.50  \n"
                                     "\n"
                                     "Single core    - 2.50  \n"
                                     "Multi core     - 2.50   (ratio x1.0)\n"
                                     "Quad core      - 2.50   (ratio x1.0)\n");
}

// The decimals are chosen before rounding: 19.96 is above 10, gets one decimal and becomes 20.0.
// Ratios keep one decimal at any size, as 12345.6789 shows, and 123457 fills the six characters,
// leaving just the separating space.
TEST(Summary, WorkstationRunAddsItsLineAfterTheQuadCore) {
    benchmark_results results{};
    variant_results& plain = results.variants[VARIANT_NON_OPTIMIZED];
    plain.score = 1.0;
    plain.blocks[JOB_SINGLE_CORE] = block(10.0, 1.0);
    plain.blocks[JOB_MULTI_CORE] = block(19.96, 1.996);
    plain.blocks[JOB_QUAD_CORE] = block(10.0, 1.0);
    plain.blocks[JOB_WORKSTATION] = block(123456.789, 12345.6789);
    fill_optimized(results);

    EXPECT_EQ(summary_text(results), "OVERALL RESULT - 1.000 \n"
                                     "\n"
                                     "Single core    - 10.00 \n"
                                     "Multi core     - 20.0   (ratio x2.0)\n"
                                     "Quad core      - 10.00  (ratio x1.0)\n"
                                     "Workstation    - 123457 (ratio x12345.7)\n");
}

// A ratio of zero is still printed, and the other jobs get no line because their blocks stay
// zeroed and so not valid.
TEST(Summary, ManualRunShowsZeroOverallAndTheManualLineWithRatioZero) {
    benchmark_results results{};
    variant_results& plain = results.variants[VARIANT_NON_OPTIMIZED];
    plain.score = 0.0; // the cube root of a product with no single-core score
    plain.blocks[JOB_MANUAL] = block(42.42, 0.0);

    EXPECT_EQ(summary_text(results), "OVERALL RESULT - 0.000 \n"
                                     "\n"
                                     "Manual         - 42.4   (ratio x0.0)\n");
}

// The valid flag decides whether a line appears, not a non-zero score. The blank line after the
// overall result is written even when no block follows.
TEST(Summary, SnapshotWithoutValidBlocksShowsOnlyTheOverallResult) {
    benchmark_results results{};
    results.variants[VARIANT_NON_OPTIMIZED].blocks[JOB_SINGLE_CORE].score = 5.0; // not valid
    fill_optimized(results);
    EXPECT_EQ(summary_text(results), "OVERALL RESULT - 0.000 \n\n");
}

// The decimals of a printed score step down as the value passes 1, 10 and 100; a value
// exactly on a boundary keeps the larger number of decimals.
TEST(Summary, DecimalsFollowTheScoreBoundaries) {
    // The signed value picks the decimals, not its size: -250 is not above 1, so it gets three.
    // Six characters is a minimum width, so -250.000 and 10000000 run past it uncut.
    const struct {
        double score;
        const char* line;
    } cases[] = {
        {1e7, "OVERALL RESULT - 10000000\n\n"},    {100.0001, "OVERALL RESULT - 100   \n\n"},
        {100.0, "OVERALL RESULT - 100.0 \n\n"},    {10.04, "OVERALL RESULT - 10.0  \n\n"},
        {10.0, "OVERALL RESULT - 10.00 \n\n"},     {1.004, "OVERALL RESULT - 1.00  \n\n"},
        {1.0, "OVERALL RESULT - 1.000 \n\n"},      {0.0005, "OVERALL RESULT - 0.001 \n\n"},
        {0.0, "OVERALL RESULT - 0.000 \n\n"},      {-2.5, "OVERALL RESULT - -2.500\n\n"},
        {-250.0, "OVERALL RESULT - -250.000\n\n"},
    };
    for (const auto& c : cases) {
        benchmark_results results{};
        results.variants[VARIANT_NON_OPTIMIZED].score = c.score;
        EXPECT_EQ(summary_text(results), c.line) << c.score;
    }
}
