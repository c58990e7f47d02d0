#pragma once
// The results file of --export-json, written through the same output writer as the reports.

#include "benchmark/run_record.h"
#include "report/record_writer.h"

#include <ctime>
#include <string>

// Before the run: whether a file of the record ("results file", "metrics file") can be written
// (see check_output_file). STATUS_OK, or STATUS_REPORT_FAILED after one error line on standard
// error naming it.
benchmark_status check_record_destination(const char* what, const std::string& file_name);

// Writes the finished run's file in the writer's format. STATUS_OK, or STATUS_REPORT_FAILED
// after one error line on standard error; an old file of that name then stays as it was.
benchmark_status write_record_output(const char* what, const std::string& file_name,
                                     const record_writer& writer, const run_record& record);

// Before the run: whether the results file can be written (see check_output_file).
// STATUS_OK, or STATUS_REPORT_FAILED after one error line on standard error.
benchmark_status check_results_destination(const std::string& file_name);

// Writes the document of the finished run (see report/results_file.h). STATUS_OK, or
// STATUS_REPORT_FAILED after one error line on standard error; an old file of that name then stays
// as it was.
benchmark_status write_results_file(const std::string& file_name, const run_record& record);

// Where --results-dir puts the results file of a run: the directory, and the facts its name
// is made of (see results_file_name).
struct results_directory_target {
    std::string directory;
    std::string host;
    std::tm start_utc{};
    unsigned long process_id = 0;
};

// Before the run: whether the directory takes a results file under the run's first name.
// STATUS_OK, or STATUS_REPORT_FAILED after one error line on standard error.
benchmark_status check_results_directory(const results_directory_target& target);

// Writes the document of the finished run into the directory under a name no other file
// has: the first name, or, when another file took it meanwhile, the next free attempt. The
// file appears in one step and never replaces another. STATUS_OK with *written set to its
// path, or STATUS_REPORT_FAILED after one error line on standard error.
benchmark_status write_results_file_into(const results_directory_target& target,
                                         const run_record& record, std::string* written);

// The time as ISO 8601 UTC, e.g. "2025-03-01T12:00:00Z"; empty when it cannot be converted.
std::string utc_time_text(std::time_t time);
