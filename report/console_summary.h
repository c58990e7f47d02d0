#pragma once
// The console summary of a finished run.

#include "benchmark/run_record.h"

#include <cstdio>

// The overall result of the median repetition, then one line for every job type whose
// non-optimized block is valid, with its ratio to the single-core score. With --repeat an
// empty line follows, then for the overall result and every job line one line with that
// score's median, minimum, maximum and coefficient of variation over the repetitions.
void write_summary(const run_record& record, std::FILE* out);
