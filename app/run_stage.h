#pragma once
// The run stage: runs the plan of every repetition's object, then prints the summary and the
// warnings of the finished run from its record.

#include "benchmark/run_record.h"

#include <cstdio>
#include <vector>

// progress_line: whether a run shows its progress line on out (--no-progress turns it off).
// Without it there is no line to end: an error line follows the echo, and the summary follows
// one empty line.

// Runs the plan of each object in turn; only the first makes the cross-check of the kernel
// instances, the others take its verdict. STATUS_OK on success; otherwise it stops at the
// first failure, the progress line has been ended (when one is open) and the error line has
// gone to err. time_limit: the seconds of --time-limit, named in the line of a run that
// reached its deadline (STATUS_TIME_LIMIT).
benchmark_status run_repetitions_or_report_failure(const std::vector<benchmark*>& repetitions,
                                                   std::FILE* out, std::FILE* err,
                                                   bool progress_line = true,
                                                   double time_limit = 0.0);

// Ends the progress line (when there is one), leaves one empty line, prints the summary (see
// write_summary) to out, then every warning of the record on err, each after
// "morvanic-benchmark: warning: ".
void print_summary_and_warnings(const run_record& record, std::FILE* out, std::FILE* err,
                                bool progress_line = true);
