// The spread of a score over repetitions and the choice of the median repetition.

#include "benchmark/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(ScoreSpread, FiguresOfEachCaseOfTheTable) {
    const struct {
        std::vector<double> values;
        score_spread expected;
        int median_repetition;
    } cases[] = {
        {{5.0}, {5.0, 5.0, 5.0, 5.0, 0.0, 0.0}, 0},
        // Sample standard deviation of 2, 4, 6: sqrt(8 / 2) = 2.
        {{6.0, 2.0, 4.0}, {4.0, 2.0, 6.0, 4.0, 2.0, 0.5}, 2},
        // An even count: the median is the mean of the middle two, the repetition the lower.
        {{4.0, 1.0, 3.0, 2.0},
         {2.5, 1.0, 4.0, 2.5, std::sqrt(5.0 / 3.0), std::sqrt(5.0 / 3.0) / 2.5},
         3},
        // Equal values do not vary, even at a mean of 0 (the overall result of Manual runs).
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 1},
    };
    for (const auto& c : cases) {
        const score_spread spread = spread_of(c.values);
        EXPECT_DOUBLE_EQ(spread.median, c.expected.median);
        EXPECT_DOUBLE_EQ(spread.minimum, c.expected.minimum);
        EXPECT_DOUBLE_EQ(spread.maximum, c.expected.maximum);
        EXPECT_DOUBLE_EQ(spread.mean, c.expected.mean);
        EXPECT_DOUBLE_EQ(spread.standard_deviation, c.expected.standard_deviation);
        EXPECT_DOUBLE_EQ(spread.coefficient_of_variation, c.expected.coefficient_of_variation);
        EXPECT_EQ(median_repetition(c.values), c.median_repetition);
    }
}

TEST(ScoreSpread, ARepetitionWithoutANumberRanksLastAndMakesTheSpreadUnknown) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values{nan, 3.0, 1.0};
    EXPECT_EQ(median_repetition(values), 1); // 1, 3, NaN: the 3
    EXPECT_TRUE(std::isnan(spread_of(values).median));
    EXPECT_TRUE(std::isnan(spread_of(values).coefficient_of_variation));
}

TEST(ScoreSpread, ManualRunsAreRankedByTheManualScore) {
    benchmark_results results{};
    results.variants[VARIANT_NON_OPTIMIZED].score = 7.0;
    EXPECT_EQ(ranking_score(results.variants[VARIANT_NON_OPTIMIZED]), 7.0);
    results.variants[VARIANT_NON_OPTIMIZED].score = 0.0; // Manual runs have no overall result
    result_block& manual = results.variants[VARIANT_NON_OPTIMIZED].blocks[JOB_MANUAL];
    manual.valid = 1;
    manual.score = 42.0;
    EXPECT_EQ(ranking_score(results.variants[VARIANT_NON_OPTIMIZED]), 42.0);
}
