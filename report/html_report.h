#pragma once
// The HTML report: the median repetition of a run as one self-contained page.

#include "report/record_writer.h"

#include <cstdio>

void write_html(const run_record& record, std::FILE* out);

// Text mode: the page's lines end in CR LF on Windows.
extern const record_writer html_report_writer;

// The page of a finished object into file_name, replacing any earlier file of that name
// (see write_record_file). STATUS_OK, or STATUS_REPORT_FAILED with errno telling why.
benchmark_status report_write_html(benchmark* object, const char* file_name);
