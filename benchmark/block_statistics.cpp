// The statistics of a job's result block, derived from its 24 rates.

#include "benchmark/block_statistics.h"

#include <cmath>

// Gathers sums and extremes in one pass over the rates, then turns each sum into its mean. One
// zero rate pulls both the harmonic and the geometric mean to 0.
void compute_block_statistics(result_block* block) {
    double maximum = 0.0;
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
    // Averaging logarithms avoids the product of all rates, which could overflow a double.
    block->geometric = std::exp(log_sum / KERNEL_COUNT);
    block->score = block->geometric;
    block->ratio = 0.0;
    block->valid = 1;
}
