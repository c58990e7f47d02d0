#pragma once

#include "records/suite_shape.h"

// The statistics of one job: its 24 per-kernel rates (MFLOPS, summed over the job's threads)
// and what is derived from them.
struct result_block {
    int valid;    // 1 when a job filled the block (or a snapshot copied one into it)
    double score; // geometric mean of the rates
    double ratio; // score / single-core score of the same variant; set in snapshots only
    double maximum;
    double average;
    double geometric;
    double harmonic;
    double minimum;
    double rates[KERNEL_COUNT];

    bool operator==(const result_block&) const = default;
};
