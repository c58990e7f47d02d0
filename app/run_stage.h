#pragma once

#include "benchmark/benchmark.h"

#include <cstdio>
#include <string>
#include <vector>

// Runs the benchmark with the progress line, then prints the summary. STATUS_OK on success;
// otherwise an error line has gone to standard error and nothing more should be written.
benchmark_status run_benchmark_and_print_summary(benchmark* object);

// The same with the streams given: the line end and the summary go to out (the stream of the
// progress line), the error line to err. Without a progress line (progress_line false) there
// is no line to end: the summary follows one empty line.
benchmark_status run_benchmark_and_print_summary(benchmark* object, std::FILE* out, std::FILE* err,
                                                 bool progress_line = true);

// Runs the benchmark's plan. STATUS_OK on success; otherwise the progress line has been ended
// (when one is open) and the error line has gone to err.
benchmark_status run_benchmark_or_report_failure(benchmark* object, std::FILE* out, std::FILE* err,
                                                 bool progress_line = true);

// What follows the run on out before the summary: the end of the progress line, when there is
// one, and an empty line.
void end_run_output(std::FILE* out, bool progress_line);

// Prints the object's warnings on err, each after "morvanic-benchmark: warning: " and the
// prefix, once out has been flushed; appends each text as printed (without the first part) to
// printed.
void print_run_warnings(std::FILE* out, std::FILE* err, const benchmark* object,
                        const std::string& prefix, std::vector<std::string>* printed);
