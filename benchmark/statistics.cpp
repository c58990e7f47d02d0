// Every statistic of the program, from a block's 24 rates to the spread of repeated runs.

#include "benchmark/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// NaN sorts after every number, so that the order is strict and weak.
bool ranks_before(double a, double b) {
    // A plain a < b is false both ways for NaN, which would make it equivalent to every number and
    // break the ordering a sort relies on. Here two NaNs are equivalent only to each other.
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

} // namespace

// Fills every figure of the block from its rates alone. A single rate of 0 pulls both the harmonic
// and the geometric mean, and so the score, to 0. The ratio needs the single-core score, so it
// stays 0 until complete_variant sets it.
void compute_block_statistics(result_block* block) {
    double maximum = 0.0;
    // Starting from 0 would hide every positive rate, so the minimum starts from the first one;
    // the maximum can start from 0.
    double minimum = block->rates[0];
    double sum = 0.0;
    double reciprocal_sum = 0.0;
    double log_sum = 0.0;
    for (double rate : block->rates) {
        sum += rate;
        reciprocal_sum += 1.0 / rate;
        log_sum += std::log(rate);
        if (rate < minimum) {
            minimum = rate;
        }
        if (rate > maximum) {
            maximum = rate;
        }
    }
    block->maximum = maximum;
    block->minimum = minimum;
    block->average = sum / KERNEL_COUNT;
    block->harmonic = KERNEL_COUNT / reciprocal_sum;
    block->geometric = std::exp(log_sum / KERNEL_COUNT);
    block->score = block->geometric;
    block->ratio = 0.0;
    block->valid = 1;
}

// Summing logarithms keeps a long product from overflowing or underflowing: 2 and 8 give exp(ln 16
// / 2) = 4. The count must be positive, as 0 values give 0 / 0.
double geometric_mean(const double* values, int count) {
    double log_sum = 0.0;
    for (int i = 0; i < count; ++i) {
        log_sum += std::log(values[i]);
    }
    return std::exp(log_sum / count);
}

namespace {

// Each pass's score as a share of the geometric mean of the three; false when a pass has no
// score.
bool pass_shape(const pass_rate_table& rates, double (&shape)[PASS_COUNT]) {
    double log_sum = 0.0;
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        shape[pass] = geometric_mean(rates[pass], KERNEL_COUNT);
        // The negated comparison also catches NaN, which a plain <= 0.0 would let through.
        if (!(shape[pass] > 0.0) || !std::isfinite(shape[pass])) {
            return false;
        }
        log_sum += std::log(shape[pass]);
    }
    // Dividing by the mean removes the overall speed: scores 2, 4, 8 and 20, 40, 80 both become
    // 0.5, 1, 2.
    const double middle = std::exp(log_sum / PASS_COUNT);
    for (double& share : shape) {
        share /= middle;
    }
    return true;
}

} // namespace

double pass_spread(const pass_rate_table& rates) {
    double shape[PASS_COUNT];
    if (!pass_shape(rates, shape)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Passes scoring 100, 100 and 110 give 1.1 - 1, a spread of 0.1.
    return *std::max_element(std::begin(shape), std::end(shape)) /
               *std::min_element(std::begin(shape), std::end(shape)) -
           1.0;
}

double pass_disagreement(const pass_rate_table& a, const pass_rate_table& b) {
    double shape_a[PASS_COUNT];
    double shape_b[PASS_COUNT];
    if (!pass_shape(a, shape_a) || !pass_shape(b, shape_b)) {
        // NaN compares false with any limit, so warn_about_pass_disagreement stays silent when a
        // pass has no score.
        return std::numeric_limits<double>::quiet_NaN();
    }
    double largest = 0.0;
    for (int pass = 0; pass < PASS_COUNT; ++pass) {
        const double ratio = shape_a[pass] / shape_b[pass];
        // Taking the larger of the ratio and its inverse makes the result the same with a and b
        // swapped: 0.8 and 1.25 both count as 0.25.
        largest = std::max(largest, std::max(ratio, 1.0 / ratio) - 1.0);
    }
    return largest;
}

double probe_change(double before_seconds, double after_seconds) {
    if (!(before_seconds > 0.0 && after_seconds > 0.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Speed is the inverse of time, so the earlier time is on top: 20.5 ms before and 24.0 ms
    // after give about -0.15, a slowdown.
    return before_seconds / after_seconds - 1.0;
}

void complete_variant(variant_results* variant) {
    result_block* blocks = variant->blocks;
    const result_block& single = blocks[JOB_SINGLE_CORE];

    // A missing multi-core or quad-core result stands in as the single-core one.
    if (single.valid) {
        if (!blocks[JOB_MULTI_CORE].valid) {
            blocks[JOB_MULTI_CORE] = single;
        }
        if (!blocks[JOB_QUAD_CORE].valid) {
            blocks[JOB_QUAD_CORE] = single;
        }
    }
    variant->score =
        std::cbrt(single.score * blocks[JOB_MULTI_CORE].score * blocks[JOB_QUAD_CORE].score);

    if (single.valid) {
        const double single_score = single.score;
        for (int type = JOB_MANUAL; type < JOB_TYPE_COUNT; ++type) {
            blocks[type].ratio = blocks[type].score / single_score;
        }
    }
}

score_spread spread_of(const std::vector<double>& values) {
    score_spread spread;
    if (values.empty()) {
        return spread;
    }
    // This must come before the sort, because NaN has no place in the order of a plain < and would
    // leave the sort undefined.
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); })) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return score_spread{nan, nan, nan, nan, nan, nan};
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t count = sorted.size();
    spread.median =
        count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
    spread.minimum = sorted.front();
    spread.maximum = sorted.back();
    spread.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(count);
    // The divisor is count - 1, so a single value has no deviation to compute.
    if (count > 1) {
        double squares = 0.0;
        for (double value : sorted) {
            squares += (value - spread.mean) * (value - spread.mean);
        }
        spread.standard_deviation = std::sqrt(squares / static_cast<double>(count - 1));
    }
    // Equal values do not vary, whatever their mean (a Manual run's overall results are 0).
    spread.coefficient_of_variation =
        spread.standard_deviation == 0.0 ? 0.0 : spread.standard_deviation / spread.mean;
    return spread;
}

int median_repetition(const std::vector<double>& values) {
    if (values.empty()) {
        return 0;
    }
    std::vector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ranks_before(values[a], values[b]); });
    // Returns a position in values, not a value. An even count takes the lower middle, so a real
    // repetition is named rather than an average: 5, 1, 9, 3 gives index 3, the value 3. NaN ranks
    // last, and equal values keep their run order.
    return order[(values.size() - 1) / 2];
}

double ranking_score(const variant_results& non_optimized) {
    const result_block& manual = non_optimized.blocks[JOB_MANUAL];
    // A valid manual block takes precedence over the variant's overall score, which is built from
    // the other three job types.
    return manual.valid ? manual.score : non_optimized.score;
}
