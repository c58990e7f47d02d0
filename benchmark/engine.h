#pragma once
// Public interface of the benchmark engine: one benchmark object, configured through its
// setters, run once, then read through result snapshots or as a run record
// (benchmark/run_record.h).

#include "platform/processor_features.h"
#include "records/job_kinds.h"
#include "records/result_block.h"
#include "records/suite_shape.h"

#include <cstdint>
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
    STATUS_VERIFICATION_FAILED = 7, // the instances compute different values: nothing ran
    STATUS_OUT_OF_MEMORY = 8,       // a text could not be stored; nothing was changed
    STATUS_TIME_LIMIT = 9,          // the deadline passed before the last job ended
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
    // The instruction-set level of the optimized instance that the optimized jobs run:
    // The level of the optimized instance, a name from platform/processor_features.h ("x86-64-v3";
    // empty only in a record not from the object).
    const char* optimized_isa = "";
};

// How the program was built, fixed at build time; the texts are static.
struct benchmark_build {
    // Each kernel instance's own compiler flags, indexed by build_variant (e.g. "-O3").
    const char* kernel_flags[BUILD_VARIANT_COUNT];
    const char* common_kernel_flags; // the flags every instance shares
    const char* version;             // the program's, e.g. "3.0.0"
    const char* target_platform;     // the system built for, e.g. "Windows x86_64"
    // Whether the optimized instances were built with profile feedback from the build's
    // training run, and how the profile was made or why there is none ("trained natively",
    // "trained under wine", "none: turned off (MORVANIC_PROFILE_FEEDBACK=OFF)", ...).
    bool profile_feedback;
    const char* profile_training;
};
benchmark_build benchmark_get_build();

struct variant_results {
    double score;                        // cube root of single × multi × quad core scores
    result_block blocks[JOB_TYPE_COUNT]; // indexed by job_type

    bool operator==(const variant_results&) const = default;
};

// A self-contained copy of a run's results with the derived scores and ratios.
struct benchmark_results {
    char date[32];
    char comment[128];
    int core_count;
    variant_results variants[BUILD_VARIANT_COUNT]; // indexed by build_variant
};

// The cross-check made before the first job: both instances run every kernel of every pass
// once, and the data space is fingerprinted (64-bit FNV-1a) after each kernel.
enum verification_verdict {
    VERIFICATION_NOT_RUN = 0,
    VERIFICATION_PASSED = 1,
    VERIFICATION_FAILED = 2,
};
struct benchmark_verification {
    verification_verdict verdict;
    int differing_pass;   // the first difference when failed: pass 0 to 2, otherwise -1
    int differing_kernel; // and kernel 1 to 24, otherwise 0
    // [build_variant][pass][kernel - 1]
    std::uint64_t fingerprints[BUILD_VARIANT_COUNT][PASS_COUNT][KERNEL_COUNT];

    bool operator==(const benchmark_verification&) const = default;
};

// How much of the processors a job had: what its worker threads ran on a processor against
// the wall time each of them lasted, both summed over the threads, and the processor time
// that a hypervisor took from the whole machine while the job ran (Linux "steal"). All 0 for
// a job that did not run; cpu_seconds and stolen_seconds negative where the system does not
// tell.
struct job_processor_time {
    double cpu_seconds = 0.0;
    double thread_wall_seconds = 0.0;
    double stolen_seconds = 0.0;
    double wall_seconds = 0.0; // the job from its first thread's start to its last join
    int processor_count = 0;   // logical processors of the machine while it ran

    bool operator==(const job_processor_time&) const = default;
};

// The share of its threads' wall time that they ran on a processor, against what they could
// have had: a job with more threads than processors can run only processors / threads of
// the time. NaN when unknown.
double processor_share(const job_processor_time& time, int thread_count);
// The share of the machine's processor time a hypervisor took during the job; NaN when
// unknown.
double stolen_share(const job_processor_time& time);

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
// A value that names no execution_mode is STATUS_BAD_ARGUMENT and changes nothing.
benchmark_status benchmark_set_mode(benchmark* object, int mode);
// Stores a copy of the comment with every control character (bytes below 0x20 and 0x7F)
// replaced by a space, so that a report never carries terminal control sequences or broken
// lines. STATUS_BAD_ARGUMENT without a comment, STATUS_OUT_OF_MEMORY when the copy cannot be
// made; the previous comment then stays.
benchmark_status benchmark_set_comment(benchmark* object, const char* comment);
benchmark_status benchmark_set_callback(benchmark* object, const progress_callback* callback);
// A new object runs the optimized instance of the highest level this processor and its
// operating system can run. This forces a level instead; one they cannot run is
// STATUS_BAD_ARGUMENT and changes nothing.
benchmark_status benchmark_set_isa(benchmark* object, platform::isa_level level);
benchmark_info* benchmark_get_info(benchmark* object, benchmark_info* info);
// Seconds on the clock the suite times its kernels with, from an arbitrary fixed point.
double benchmark_clock_seconds();
// A run that has not ended when benchmark_clock_seconds() reaches deadline stops at the next
// kernel run of each worker thread (every thread is joined) and returns STATUS_TIME_LIMIT,
// with no results. 0 (the default) is none; a negative or non-finite deadline is
// STATUS_BAD_ARGUMENT and changes nothing.
benchmark_status benchmark_set_deadline(benchmark* object, double deadline);

// Plans the jobs and runs them all; STATUS_OK on success, otherwise why a job could not run.
// Every thread it starts has been joined when it returns.
benchmark_status benchmark_run(benchmark* object);
benchmark_results* benchmark_get_results(const benchmark* object, benchmark_results* results);
benchmark_verification* benchmark_get_verification(const benchmark* object,
                                                   benchmark_verification* verification);
// Hands a passed cross-check of an earlier object of this process to an object that has not
// run, which then skips its own: the same instances compute the same values. STATUS_BAD_ARGUMENT
// unless the verification passed, STATUS_ALREADY_RUN for an object that has run.
benchmark_status benchmark_set_verification(benchmark* object,
                                            const benchmark_verification* verification);

// Machine probes.
int system_core_count();
std::string system_cpu_name();
