#pragma once
// Public interface of the benchmark engine: one benchmark object, configured through its
// setters, run once, then read through result snapshots.

#include "records/job_kinds.h"
#include "records/result_block.h"
#include "records/suite_shape.h"

#include <memory>
#include <string>

// Status codes of the engine and the report writers.
enum benchmark_status {
    STATUS_OK = 0,
    STATUS_NO_OBJECT = 1,
    STATUS_BAD_ARGUMENT = 2,
    STATUS_REPORT_FAILED = 3,
    STATUS_THREAD_START_FAILED = 4, // a worker thread could not be started
    STATUS_SUITE_FAILED = 5,        // a suite run could not allocate its records
    STATUS_ALREADY_RUN = 6,         // benchmark_run on an object that has run before
};

// Called by the run loop with a percentage from 0 to 100 and a line of text.
struct progress_callback {
    void* user_data;
    void (*function)(void* user_data, int percent, const char* text);
};

// Identification of the program and the machine; the texts are borrowed from the object
// and stay valid until benchmark_destroy.
struct benchmark_info {
    const char* compiler;
    const char* version;
    const char* cpu_name;
    int core_count; // logical processors, not the core count setting
};

struct variant_results {
    double score;                        // cube root of single × multi × quad core scores
    result_block blocks[JOB_TYPE_COUNT]; // indexed by job_type
};

// A self-contained copy of a run's results with the derived scores and ratios.
struct benchmark_results {
    char date[32];
    char comment[128];
    int core_count;
    variant_results variants[BUILD_VARIANT_COUNT]; // indexed by build_variant
};

struct benchmark;

benchmark* benchmark_create();
benchmark_status benchmark_destroy(benchmark* object);

// Owns a benchmark object and destroys it when it goes out of scope.
struct benchmark_deleter {
    void operator()(benchmark* object) const { benchmark_destroy(object); }
};
using benchmark_ptr = std::unique_ptr<benchmark, benchmark_deleter>;

benchmark_status benchmark_set_time(benchmark* object, double seconds);
benchmark_status benchmark_set_cores(benchmark* object, int cores);
benchmark_status benchmark_set_mode(benchmark* object, int mode);
benchmark_status benchmark_set_comment(benchmark* object, const char* comment);
benchmark_status benchmark_set_callback(benchmark* object, const progress_callback* callback);
benchmark_info* benchmark_get_info(benchmark* object, benchmark_info* info);

// Plans the jobs and runs them all; STATUS_OK on success, otherwise why a job could not run.
benchmark_status benchmark_run(benchmark* object);
benchmark_results* benchmark_get_results(const benchmark* object, benchmark_results* results);

// Machine probes.
int system_core_count();
std::string system_cpu_name();
