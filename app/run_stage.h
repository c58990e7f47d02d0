#pragma once

#include "benchmark/benchmark.h"

#include <cstdio>

// Runs the benchmark with the progress line, then prints the summary. STATUS_OK on success;
// otherwise an error line has gone to standard error and nothing more should be written.
benchmark_status run_benchmark_and_print_summary(benchmark* object);

// The same with the streams given: the line end and the summary go to out (the stream of the
// progress line), the error line to err.
benchmark_status run_benchmark_and_print_summary(benchmark* object, std::FILE* out, std::FILE* err);
