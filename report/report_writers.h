#pragma once
// The report writers below the object level: they take the identification and a result
// snapshot as values, so that a snapshot made by hand can be written exactly like one taken
// from a finished run.

#include "benchmark/benchmark.h"

#include <cstdio>

// The page and the text report, written to an open stream.
void write_html_page(std::FILE* out, const benchmark_info& info, const benchmark_results& results);
void write_text_report(std::FILE* out, const benchmark_info& info,
                       const benchmark_results& results);

// One separator line of the text report: "+", 15 dashes, then per column "+" and 13 dashes,
// then "+" and CR LF.
void report_write_separator(std::FILE* out, int columns);

// Write the page (text mode) or the text report (binary mode) into a new file that then
// takes the place of file_name (see output_file.h). STATUS_OK when it was written and moved into
// place without error; otherwise STATUS_REPORT_FAILED with errno telling why, and file_name
// as it was.
benchmark_status report_write_html_file(const char* file_name, const benchmark_info& info,
                                        const benchmark_results& results);
benchmark_status report_write_text_file(const char* file_name, const benchmark_info& info,
                                        const benchmark_results& results);
