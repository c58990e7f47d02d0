#pragma once

#include "benchmark/benchmark.h"

// Runs the benchmark with the progress line, then prints the summary. 0 on success;
// otherwise an error line has gone to standard error and nothing more should be written.
int run_benchmark_and_print_summary(benchmark* object);
