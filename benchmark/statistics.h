#pragma once
// Every statistic of the program: the five of a job's result block, the scores and ratios a
// snapshot derives from the blocks, and over the repetitions of a run the median repetition
// and the spread of a score.

#include "benchmark/engine.h"

#include <vector>

// Fills the statistics of a block from its 24 rates (maximum, average, geometric, harmonic
// and minimum; the score is the geometric mean) and marks it valid.
void compute_block_statistics(result_block* block);

// Derives what a snapshot adds to a variant's filed blocks: a missing multi-core or
// quad-core block stands in as the single-core one, the variant's score is the cube root of
// single × multi × quad core scores, and every block gets its ratio to the single-core score.
void complete_variant(variant_results* variant);

struct score_spread {
    double median = 0.0; // the middle value; with an even count the mean of the two middle ones
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double standard_deviation = 0.0;       // of a sample (n - 1); 0 for a single value
    double coefficient_of_variation = 0.0; // standard deviation / mean; 0 for equal values

    bool operator==(const score_spread&) const = default;
};

// The spread of one or more values; a value that is not a number makes every figure one.
score_spread spread_of(const std::vector<double>& values);

// The index of the repetition whose value is the median; with an even count the lower of the
// two middle ones, so that it is always a real repetition. Values that are not numbers rank
// last. 0 for an empty list.
int median_repetition(const std::vector<double>& values);

// The score a repetition is ranked by: the overall result, or in a Manual run (which has no
// overall result) the Manual score.
double ranking_score(const variant_results& non_optimized);
