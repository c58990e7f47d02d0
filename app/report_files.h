#pragma once

#include "benchmark/run_record.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

// The lock file beside the reports, held while a report pair replaces the old one, so that
// runs writing the same names at once leave both files of one run. It stays after the run.
constexpr const char* REPORT_LOCK_FILE_NAME = "morvanic-benchmark.lock";
// How long a run waits for another to finish replacing its reports. Replacing takes
// milliseconds; a minute leaves room for a hundred runs finishing together on a slow
// network file system.
constexpr std::chrono::seconds REPORT_LOCK_PATIENCE{60};

// The report files of a report name, in the order they are written: name.html, name.txt.
std::string html_report_name(const char* report_name);
std::string text_report_name(const char* report_name);
// The lock file of the reports of that name: REPORT_LOCK_FILE_NAME in their directory.
std::string report_lock_file_name(const char* report_name);

// Before the run: whether report_name.html and report_name.txt can be written (see
// check_output_file; a name that the system cannot have, such as a Windows device, is
// refused with its reason) and their lock file opened. STATUS_OK when both can; otherwise
// STATUS_REPORT_FAILED, after one error line on err naming the first file that cannot be
// written and why.
benchmark_status check_report_destinations(const char* report_name, std::FILE* err = stderr);

// The error line for reports that could not be replaced because their lock file could not be
// had: another writer held it for lock_patience (reason ETIMEDOUT), or the system's reason.
void say_cannot_lock_reports(std::FILE* err, const char* report_name, int reason,
                             std::chrono::milliseconds lock_patience = REPORT_LOCK_PATIENCE);

// Called with each report's name right after it has replaced its old file, with the lock
// still held: the moment between the two replacements that another run must not see.
using report_replaced_hook = std::function<void(const std::string& replaced_file)>;

// Writes report_name.html and report_name.txt of the record as a pair: both are written in full to
// temporary files first, and only when both are complete do they replace the files of those
// names, so a failure never leaves an old report beside a new one. The replacing happens
// while the lock file is held; a lock that another run keeps for lock_patience is a failure.
// STATUS_OK when both were written; otherwise an error line per failed file (or one for the lock)
// has gone to standard error.
benchmark_status write_report_files(const run_record& record, const char* report_name,
                                    std::chrono::milliseconds lock_patience = REPORT_LOCK_PATIENCE,
                                    const report_replaced_hook& on_replaced = {});
