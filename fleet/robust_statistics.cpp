/*
 * Computes the median, the spread around it and the outlier test built on both.
 */
#include "fleet/robust_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

double finite_median(std::vector<double> values) {
    // NaN has no order, so it must go before std::sort, which needs a consistent one.
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](double value) { return !std::isfinite(value); }),
                 values.end());
    if (values.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double median_absolute_deviation(const std::vector<double>& values, double median) {
    std::vector<double> deviations;
    deviations.reserve(values.size());
    for (double value : values) {
        deviations.push_back(std::fabs(value - median));
    }
    return finite_median(std::move(deviations));
}

// With median 99 and deviation 1 the limit is 4.4478, so 101 passes and 60 is an outlier. With
// deviation 0, any differing value is one.
bool is_outlier(double value, double median, double median_absolute_deviation) {
    return std::fabs(value - median) >
           OUTLIER_DEVIATIONS * MAD_TO_STANDARD_DEVIATION * median_absolute_deviation;
}
