#pragma once
// The results file of --export-json, written through the same output writer as the reports.

#include "benchmark/run_record.h"

#include <string>

// Before the run: whether the results file can be written (see check_output_file).
// STATUS_OK, or STATUS_REPORT_FAILED after one error line on standard error.
benchmark_status check_results_destination(const std::string& file_name);

// Writes the document of the finished run (see report/results_file.h). STATUS_OK, or
// STATUS_REPORT_FAILED after one error line on standard error; an old file of that name then stays
// as it was.
benchmark_status write_results_file(const std::string& file_name, const run_record& record);

// The current time as ISO 8601 UTC, e.g. "2025-03-01T12:00:00Z"; empty when the clock cannot
// be read.
std::string utc_time_text();
