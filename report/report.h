#pragma once
// Report writers: the results of a finished run as an HTML page and as a text file.

#include "benchmark/benchmark.h"

// Each writer takes its own snapshot of the object's results. STATUS_OK when the file was written
// completely; STATUS_REPORT_FAILED when it could not be opened, written or closed (errno
// then tells why).
benchmark_status report_write_html(benchmark* object, const char* file_name);
benchmark_status report_write_text(benchmark* object, const char* file_name);
