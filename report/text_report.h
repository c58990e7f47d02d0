#pragma once
// The text report: the median repetition of a run in fixed-width tables.

#include "report/record_writer.h"

#include <cstdio>

void write_text(const run_record& record, std::FILE* out);

// Binary mode: the report writes its own CR LF line ends, the same on every platform.
extern const record_writer text_report_writer;

// The report of a finished object into file_name, replacing any earlier file of that name
// (see write_record_file). STATUS_OK, or STATUS_REPORT_FAILED with errno telling why.
benchmark_status report_write_text(benchmark* object, const char* file_name);

// One separator line of the text report: "+", 15 dashes, then per column "+" and 13 dashes,
// then "+" and CR LF.
void report_write_separator(std::FILE* out, int columns);
