#pragma once
// The one interface of the program's outputs: each format is a function that writes a run
// record into an open stream, and the mode its file is written in. Files go through the
// output writer (see output_file.h).

#include "benchmark/run_record.h"
#include "report/output_file.h"

#include <cstdio>

struct record_writer {
    output_mode mode;
    void (*write)(const run_record& record, std::FILE* out);
};

// Has the writer write the record into a new file that then takes the place of file_name.
// STATUS_OK on success; STATUS_REPORT_FAILED when it could not be created, written, closed or
// moved into place, with errno set to the reason of the first failure and file_name unchanged.
benchmark_status write_record_file(const char* file_name, const record_writer& writer,
                                   const run_record& record);
