#pragma once
// Writing one report file through the output writer, with every failure reported.

#include "benchmark/benchmark.h"
#include "report/output_file.h"

#include <cstdio>

using report_body_writer = void (*)(std::FILE* out, const benchmark_info& info,
                                    const benchmark_results& results);

// Has write_body write the report into a new file and puts it in the place of file_name
// (see output_file.h). STATUS_OK on success; STATUS_REPORT_FAILED when it could not be created,
// written, closed or moved into place, with errno set to the reason of the first failure
// and file_name unchanged.
benchmark_status write_report_file(const char* file_name, output_mode mode,
                                   report_body_writer write_body, const benchmark_info& info,
                                   const benchmark_results& results);

// The identification and a result snapshot of a run, as a report body takes them.
struct report_snapshot {
    benchmark_info info;
    benchmark_results results;
};
report_snapshot take_report_snapshot(benchmark* object);
