#pragma once
// Public interface of the benchmark engine: one benchmark object, configured through its
// setters, run once, then read through result snapshots.

#include "benchmark/result_block.h"

#include <string>

enum job_type {
    JOB_MANUAL = 0,
    JOB_SINGLE_CORE = 1,
    JOB_MULTI_CORE = 2,
    JOB_QUAD_CORE = 3,
    JOB_WORKSTATION = 4,
};
constexpr int JOB_TYPE_COUNT = 5;

enum build_variant {
    VARIANT_NON_OPTIMIZED = 0,
    VARIANT_OPTIMIZED = 1,
};
constexpr int BUILD_VARIANT_COUNT = 2;

enum execution_mode {
    MODE_MANUAL = 0,
    MODE_FULL = 1,
    MODE_WORKSTATION = 2,
};
constexpr int EXECUTION_MODE_COUNT = 3;

// Display names, indexed by the enumeration values above.
extern const char* const job_type_names[JOB_TYPE_COUNT];
extern const char* const build_variant_names[BUILD_VARIANT_COUNT];
extern const char* const execution_mode_names[EXECUTION_MODE_COUNT];
// The 24 kernel names, kernel 1 first.
extern const char* const kernel_names[KERNEL_COUNT];

// Status codes of the engine and the report writers.
enum benchmark_status {
    STATUS_OK = 0,
    STATUS_NO_OBJECT = 1,
    STATUS_BAD_ARGUMENT = 2,
    STATUS_REPORT_FAILED = 3,
    STATUS_THREAD_START_FAILED = 4, // a worker thread could not be started
    STATUS_SUITE_FAILED = 5,        // a suite run could not allocate its records
    STATUS_ALREADY_RUN = 6,         // benchmark_run on an object that has run before
    STATUS_OUT_OF_MEMORY = 7,       // a text could not be stored; nothing was changed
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
int benchmark_destroy(benchmark* object);

int benchmark_set_time(benchmark* object, double seconds);
int benchmark_set_cores(benchmark* object, int cores);
int benchmark_set_mode(benchmark* object, int mode);
// Stores a copy of the comment with every control character (bytes below 0x20 and 0x7F)
// replaced by a space, so that a report never carries terminal control sequences or broken
// lines. STATUS_BAD_ARGUMENT without a comment, STATUS_OUT_OF_MEMORY when the copy cannot be
// made; the previous comment then stays.
int benchmark_set_comment(benchmark* object, const char* comment);
int benchmark_set_callback(benchmark* object, const progress_callback* callback);
benchmark_info* benchmark_get_info(benchmark* object, benchmark_info* info);

// Plans the jobs and runs them all; 0 on success, nonzero when a job could not run. Every
// thread it starts has been joined when it returns.
int benchmark_run(benchmark* object);
benchmark_results* benchmark_get_results(const benchmark* object, benchmark_results* results);

// Decimals with which a score, statistic or rate is printed: 0 above 100, 1 above 10, 2 above
// 1, otherwise 3 (also for zero, negative values and NaN).
int score_precision(double value);

// Machine probes.
int system_core_count();
std::string system_cpu_name();
