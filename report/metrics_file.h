#pragma once
// The run's figures for Prometheus (--metrics): the scores, every kernel's rate per job and
// build, the warnings by kind, the run's duration and start, and one info sample with the
// facts of the build, in the text format the node exporter's textfile collector reads. Rates
// and scores are in floating-point operations per second (the reports' MFLOPS times 10^6).

#include "report/record_writer.h"

#include <string>

// The metrics of the record's median repetition, as the summary shows it. May throw
// std::bad_alloc.
std::string run_metrics_text(const run_record& record);

// Binary mode: the lines end in LF on every platform, as the format asks.
extern const record_writer metrics_file_writer;

// A job type or build variant name as a label value: "Single core" is "single_core".
std::string metric_name_of(const char* display_name);
