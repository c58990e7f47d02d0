#pragma once
// The spread of a score over the repetitions of a run, and which repetition stands for the
// run: the one with the median score.

#include "benchmark/benchmark.h"

#include <vector>

struct score_spread {
    double median = 0.0; // the middle value; with an even count the mean of the two middle ones
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double standard_deviation = 0.0;       // of a sample (n - 1); 0 for a single value
    double coefficient_of_variation = 0.0; // standard deviation / mean; 0 for equal values
};

// The spread of one or more values; a value that is not a number makes every figure one.
score_spread spread_of(const std::vector<double>& values);

// The index of the repetition whose value is the median; with an even count the lower of the
// two middle ones, so that it is always a real repetition. Values that are not numbers rank
// last. 0 for an empty list.
int median_repetition(const std::vector<double>& values);

// The score a repetition is ranked by: the overall result, or in a Manual run (which has no
// overall result) the Manual score.
double ranking_score(const benchmark_results& results);
