#pragma once

#include "benchmark/benchmark.h"

// Writes report_name.html, then report_name.txt. STATUS_OK when both were written; otherwise an
// error line per failed file has gone to standard error.
benchmark_status write_report_files(benchmark* object, const char* report_name);
