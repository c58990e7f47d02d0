#pragma once

#include "benchmark/run_record.h"

// Before the run: whether report_name.html and report_name.txt can be written (see
// check_output_file). STATUS_OK when both can; otherwise STATUS_REPORT_FAILED, after one error line
// on standard error naming the first file that cannot be written and why.
benchmark_status check_report_destinations(const char* report_name);

// Writes report_name.html and report_name.txt of the record as a pair: both are written in full to
// temporary files first, and only when both are complete do they replace the files of those
// names, so a failure never leaves an old report beside a new one. STATUS_OK when both were
// written; otherwise an error line per failed file has gone to standard error.
benchmark_status write_report_files(const run_record& record, const char* report_name);
