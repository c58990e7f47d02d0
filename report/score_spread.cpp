/*
 * Reduces a list of scores to its spread and picks the repetition that represents a run. The two
 * treat NaN differently: spread_of turns every figure into NaN, while median_repetition ranks it
 * last and still picks an index. ranking_score chooses which score of a repetition's results to
 * rank by.
 */
#include "report/score_spread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// NaN sorts after every number, so that the order is strict and weak.
bool ranks_before(double a, double b) {
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

} // namespace

score_spread spread_of(const std::vector<double>& values) {
    score_spread spread;
    if (values.empty()) {
        return spread;
    }
    // Has to come before the sort, because NaN breaks the ordering that std::sort requires of <.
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
    // A single value would divide by zero here, so its deviation stays 0. For 2 and 4 the mean is
    // 3, squares is 2 and the deviation sqrt(2 / 1), about 1.41.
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
    // For 30, 10, 20, 40 the order is 1, 2, 0, 3, and (4 - 1) / 2 = 1 selects index 2, the value
    // 20. Equal values keep run order.
    return order[(values.size() - 1) / 2];
}

double ranking_score(const benchmark_results& results) {
    const variant_results& variant = results.variants[VARIANT_NON_OPTIMIZED];
    const result_block& manual = variant.blocks[JOB_MANUAL];
    return manual.valid ? manual.score : variant.score;
}
