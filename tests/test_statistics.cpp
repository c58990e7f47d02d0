// The statistics of a job's result block, computed from hand-made rates.

#include "benchmark/benchmark_object.h"
#include "benchmark/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

result_block block_with_rates(double (*rate_of_kernel)(int kernel)) {
    result_block block{};
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        block.rates[k - 1] = rate_of_kernel(k);
    }
    return block;
}

} // namespace

TEST(BlockStatistics, EqualRatesGiveEqualStatistics) {
    result_block block = block_with_rates([](int) { return 7.25; });
    block.ratio = 3.0; // a stale ratio is cleared: ratios belong to snapshots
    compute_block_statistics(&block);

    EXPECT_EQ(block.valid, 1);
    EXPECT_EQ(block.maximum, 7.25);
    EXPECT_EQ(block.minimum, 7.25);
    // The means agree up to rounding: exp(log x) need not give x back exactly.
    EXPECT_NEAR(block.average, 7.25, 1e-12);
    EXPECT_NEAR(block.geometric, 7.25, 1e-12);
    EXPECT_NEAR(block.harmonic, 7.25, 1e-12);
    EXPECT_EQ(block.score, block.geometric);
    EXPECT_EQ(block.ratio, 0.0);
}

TEST(BlockStatistics, DistinctRatesGiveTheFiveMeans) {
    // Descending, so the minimum is the last rate and the maximum the first.
    result_block block = block_with_rates([](int k) { return 25.0 - k; });
    compute_block_statistics(&block);

    double reciprocals = 0.0;
    double product = 1.0; // 24! fits a double comfortably
    for (int r = 1; r <= 24; ++r) {
        reciprocals += 1.0 / r;
        product *= r;
    }
    EXPECT_EQ(block.maximum, 24.0);
    EXPECT_EQ(block.minimum, 1.0);
    EXPECT_DOUBLE_EQ(block.average, 12.5);
    EXPECT_NEAR(block.harmonic, 24.0 / reciprocals, 1e-12);
    EXPECT_NEAR(block.geometric, std::pow(product, 1.0 / 24.0), 1e-10);
    EXPECT_EQ(block.score, block.geometric);
    EXPECT_EQ(block.valid, 1);
}

TEST(BlockStatistics, AZeroRateMakesHarmonicGeometricAndScoreZero) {
    result_block block = block_with_rates([](int k) { return k == 9 ? 0.0 : 48.0; });
    compute_block_statistics(&block);

    EXPECT_EQ(block.harmonic, 0.0);
    EXPECT_EQ(block.geometric, 0.0);
    EXPECT_EQ(block.score, 0.0);
    EXPECT_EQ(block.minimum, 0.0);
    EXPECT_EQ(block.maximum, 48.0);
    EXPECT_DOUBLE_EQ(block.average, 46.0);
    EXPECT_EQ(block.valid, 1);
}

TEST(PassStatistics, SpreadAndDisagreementLookAtTheShapeOfThePassesNotTheirScale) {
    pass_rate_table steady{};
    pass_rate_table doubled{};
    pass_rate_table bent{};
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        const double shape[PASS_COUNT] = {1.0, 1.1, 0.95};
        for (int pass = 0; pass < PASS_COUNT; ++pass) {
            steady[pass][k] = (5.0 + k) * shape[pass];
            doubled[pass][k] = 2.0 * steady[pass][k];
            bent[pass][k] = steady[pass][k] * (pass == 2 ? 0.8 : 1.0);
        }
    }
    EXPECT_NEAR(pass_spread(steady), 1.1 / 0.95 - 1.0, 1e-12);
    EXPECT_NEAR(pass_spread(doubled), pass_spread(steady), 1e-12);
    EXPECT_NEAR(pass_disagreement(steady, doubled), 0.0, 1e-12);
    // One pass 20 % lower: against the geometric mean of the passes, 0.8^(2/3) of its share,
    // whichever of the two jobs is named first.
    EXPECT_NEAR(pass_disagreement(bent, steady), std::pow(0.8, -2.0 / 3.0) - 1.0, 1e-12);
    EXPECT_NEAR(pass_disagreement(steady, bent), pass_disagreement(bent, steady), 1e-12);

    // A pass without a score (a kernel without a rate) has no shape.
    bent[1][7] = 0.0;
    EXPECT_TRUE(std::isnan(pass_spread(bent)));
    EXPECT_TRUE(std::isnan(pass_disagreement(bent, steady)));
    EXPECT_TRUE(std::isnan(probe_change(0.0, 0.02)));
    EXPECT_DOUBLE_EQ(probe_change(0.02, 0.025), -0.2);
}
