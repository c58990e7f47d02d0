#pragma once

#include "records/result_block.h"

// Fills the statistics of a block from its 24 rates (maximum, average, geometric, harmonic
// and minimum; the score is the geometric mean) and marks it valid.
void compute_block_statistics(result_block* block);
