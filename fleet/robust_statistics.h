#pragma once
// The median and the outlier rule that the fleet report uses for machines and kernel rates:
// the median and the median absolute deviation (MAD) do not move until half the values are
// off, so a few slow nodes cannot hide themselves.

#include <cmath>
#include <limits>
#include <vector>

// A value is an outlier when it differs from the median by more than this many robust
// standard deviations (1.4826 × the median absolute deviation).
constexpr double OUTLIER_DEVIATIONS = 3.0;
// 1.4826 × MAD estimates the standard deviation of normally distributed values.
constexpr double MAD_TO_STANDARD_DEVIATION = 1.4826;

// The median of the finite values (the mean of the middle two for an even count); NaN when
// there are none.
double finite_median(std::vector<double> values);

// The median of the finite values' distances from median.
double median_absolute_deviation(const std::vector<double>& values, double median);

// Whether value lies more than OUTLIER_DEVIATIONS robust standard deviations from median,
// given the median absolute deviation of the values.
bool is_outlier(double value, double median, double median_absolute_deviation);

// A score or rate that can be compared: finite and above 0.
inline bool positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

// value / reference, or NaN when either cannot be compared.
inline double ratio_of(double value, double reference) {
    return positive(value) && positive(reference) ? value / reference
                                                  : std::numeric_limits<double>::quiet_NaN();
}
