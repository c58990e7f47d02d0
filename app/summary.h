#pragma once

#include "benchmark/benchmark.h"

#include <cstdio>
#include <vector>

// Prints the console summary of a finished run: the overall result, then one line for every
// job type whose non-optimized block is valid, with its ratio to the single-core score.
void print_summary(std::FILE* out, const benchmark_results& results);

// After the summary of a run with --repeat: an empty line, then for the overall result and
// every job line of the summary one line with that score's median, minimum, maximum and
// coefficient of variation over the repetitions.
void print_spread_lines(std::FILE* out, const std::vector<benchmark_results>& repetitions);
