#pragma once

#include "benchmark/benchmark.h"

#include <cstdio>

// Prints the console summary of a finished run: the overall result, then one line for every
// job type whose non-optimized block is valid, with its ratio to the single-core score.
void print_summary(std::FILE* out, const benchmark_results& results);
