#pragma once
// Opening, writing and closing one report file, with every failure reported.

#include "benchmark/benchmark.h"

#include <cstdio>

using report_body_writer = void (*)(std::FILE* out, const benchmark_info& info,
                                    const benchmark_results& results);

// Opens file_name with mode ("w" or "wb"), lets write_body fill it and closes it.
// STATUS_OK on success; STATUS_REPORT_FAILED when the open, a write or the close failed, with errno
// set to the reason of the first failure.
benchmark_status write_report_file(const char* file_name, const char* mode,
                                   report_body_writer write_body, const benchmark_info& info,
                                   const benchmark_results& results);
