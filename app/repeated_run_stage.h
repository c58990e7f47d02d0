#pragma once

#include "benchmark/benchmark.h"

#include <cstdio>
#include <string>
#include <vector>

// The run stage of --repeat: runs the plan of each object in turn (only the first makes the
// cross-check of the kernel instances; the others take its verdict), then prints the summary
// of the median repetition (by overall result, in Manual mode by the Manual score), the
// spread lines, and every repetition's warnings with "repetition i/n: " before them.
// STATUS_OK with *median set to the median repetition's index and the printed warning texts
// appended to *printed; otherwise the run's error line has gone to err.
benchmark_status run_repetitions_and_print_summary(const std::vector<benchmark*>& repetitions,
                                                   int* median, std::vector<std::string>* printed,
                                                   std::FILE* out, std::FILE* err,
                                                   bool progress_line = true);
