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

// The geometric mean of count values, as a block's score is made.
double geometric_mean(const double* values, int count);

// Each pass's own rates of a job's 24 kernels.
using pass_rate_table = double[PASS_COUNT][KERNEL_COUNT];

// How far the passes of a job disagree: the highest pass score (the geometric mean of its
// rates) over the lowest, less one (0.05: one pass measured 5 % more than another); NaN when a
// pass has no score. The passes differ by design too (their loops are of other lengths), by
// about as much on every run of one program on one machine.
double pass_spread(const pass_rate_table& rates);

// How far two jobs of one instance disagree on the shape of their passes: each pass's score
// as a share of the job's geometric mean over its passes, compared pass by pass; the larger
// share over the smaller, less one, at the pass where they differ most (0.09: 9 %). Both jobs run
// the same code, so on a steady machine their passes keep the same shape, and a machine that moved
// during a pass of one of them bends it. NaN when a pass has no score.
double pass_disagreement(const pass_rate_table& a, const pass_rate_table& b);

// The throughput probe (independent lanes) moves more than the chain from one moment to the
// next on a steady machine; beyond this share before and after a job, the machine's
// throughput changed while the job ran.
constexpr double LARGEST_THROUGHPUT_DRIFT = 0.08;
// Two jobs of one instance whose passes differ in shape by more than this share: the
// machine's speed moved during one of them. Steady runs keep it below about 4 %.
constexpr double LARGEST_PASS_DISAGREEMENT = 0.06;

// A probe's change over a job, before / after - 1 (the probes measure seconds: -0.2 is a
// machine 20 % slower after the job); NaN when either was not measured.
double probe_change(double before_seconds, double after_seconds);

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
