#pragma once
// Report writers: the results of a finished run as an HTML page and as a text file.

#include "benchmark/benchmark.h"
#include "report/output_file.h"

#include <cstdio>

// Each writer takes its own snapshot of the object's results. STATUS_OK when the file was written
// completely and has replaced any earlier file of that name; STATUS_REPORT_FAILED when it
// could not be created, written, closed or moved into place (errno then tells why, and an
// earlier file of that name is unchanged).
benchmark_status report_write_html(benchmark* object, const char* file_name);
benchmark_status report_write_text(benchmark* object, const char* file_name);

// The two reports as output files of a caller that writes them itself (to replace both
// together, for instance): the mode each is written in, and the function that writes it into
// an open stream from its own snapshot of the object's results.
struct report_writer {
    output_mode mode;
    void (*write)(std::FILE* out, benchmark* object);
};
extern const report_writer
    report_html_writer; // text mode: the page's lines end in CR LF on Windows
extern const report_writer report_text_writer; // binary: the report writes its own CR LF
