#pragma once
// The benchmark object's layout and the engine's internal operations, shared by the
// engine's source files and the tests; the layers above see only benchmark/engine.h.

#include "benchmark/engine.h"
#include "benchmark/speed_probe.h"
#include "kernels/suite.h"
#include "platform/platform.h"
#include "platform/processor_time.h"
#include "records/warning_kinds.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_JOBS = 10;

// Seconds of the monotonic wall clock since an arbitrary point.
double steady_wall_seconds();

// Starts function(argument) in a new thread; null when it cannot be started.
using thread_starter = platform::thread* (*)(platform::thread_function function, void* argument);

// What the run loop runs on: the suite instance of each build variant and the way worker
// threads start. A new object gets the real ones, the optimized instance of the processor's
// level; tests hand in their own.
struct run_environment {
    const suite_instance* instances[BUILD_VARIANT_COUNT] = {
        &suite_unoptimized::instance, // VARIANT_NON_OPTIMIZED
        &suite_optimized::instance,   // VARIANT_OPTIMIZED, the baseline level until chosen
    };
    thread_starter start_thread = platform::start_thread;
    // Seconds of two fixed pieces of work (a dependent chain, independent lanes), measured
    // before and after every job.
    double (*speed_probe)() = measure_speed_probe;
    double (*throughput_probe)() = measure_throughput_probe;
    // What a job's share of the processors is measured with: the calling thread's processor
    // seconds, a wall clock in seconds, the machine's processor seconds stolen by a
    // hypervisor (negative where unknown) and the logical processors.
    double (*thread_cpu_seconds)() = platform::thread_cpu_seconds;
    double (*wall_seconds)() = steady_wall_seconds;
    double (*stolen_seconds)() = platform::stolen_processor_seconds;
    int (*processor_count)() = platform::logical_processor_count;
};

struct benchmark_job {
    ::job_type job_type;           // the results column the job fills
    ::build_variant build_variant; // which compiled suite instance runs, the results row
    int thread_count;              // worker threads started at once
    double time_per_kernel;        // seconds, handed to every thread
    double probe_before;           // speed probe seconds just before and just after the job
    double probe_after;
    double throughput_before; // throughput probe seconds just before and just after the job
    double throughput_after;
    job_processor_time processor_time; // how much of the processors the job had
    // Kernels (bit k - 1 for kernel k) that a thread of the job could not time cleanly.
    std::uint32_t unclean_kernels;
    // Each pass's own 24 rates, summed over the threads; the job's rates are their mean.
    double pass_rates[PASS_COUNT][KERNEL_COUNT];
};

struct benchmark {
    int core_count = 0;
    double time_per_kernel = 0.0;
    ::execution_mode execution_mode = MODE_FULL;
    std::string compiler;
    std::string version;
    std::string date;
    std::string cpu_name;
    std::string comment;
    benchmark_info info{};
    result_block results[BUILD_VARIANT_COUNT][JOB_TYPE_COUNT]{};
    progress_callback progress{};
    int next_job = 0; // index into jobs of the next job to run
    benchmark_job jobs[MAX_JOBS]{};
    int job_count = 0;
    run_environment environment{};
    benchmark_verification verification{};
    double clock_step = 0.0; // seconds per step of the suite's clock, measured by the run
    double deadline = 0.0;   // on the suite's clock: no job runs or goes on past it; 0: none
    std::vector<std::string> warnings;
    std::vector<warning_kind> warning_kinds; // for each of warnings, in the same order
};

// The core count a run used, the reports' "Core count": the threads of its widest job, which
// for every plan is its last one; the setting before the run.
int used_core_count(const benchmark* object);
// Copies text into a buffer of the given size, cut to size - 1 bytes at most and
// terminated. A cut never splits a UTF-8 character: when the first byte left out continues
// a character, the whole character is left out.
void copy_cut_text(char* buffer, std::size_t size, const std::string& text);
// Appends the plan for the object's mode, core count and time per kernel to its job list.
void benchmark_plan_jobs(benchmark* object);
// Runs every job from next_job to the end of the list.
benchmark_status benchmark_run_jobs(benchmark* object);
// The first worker's kernel progress hook: kernel 1 to 24, pass 0 to 2.
void benchmark_report_progress(void* user_data, int kernel, int pass);

// The clocks a worker thread reads around its suite run.
struct worker_clocks {
    double (*thread_cpu_seconds)() = platform::thread_cpu_seconds;
    double (*wall_seconds)() = steady_wall_seconds;
};

// What a worker thread measured of its own suite run: its processor seconds (negative when
// the system does not tell) and the wall seconds it lasted.
struct worker_times {
    double cpu_seconds;
    double wall_seconds;
};

// One started worker thread: the suite entry it runs and the context it fills.
struct worker_thread {
    platform::thread* handle;
    suite_entry entry;
    worker_context* context;
    worker_clocks clocks;
    int status;         // the entry's return value, read after the join
    worker_times times; // likewise
};

// Starts entry(context) in a new thread through starter; null when the thread cannot be
// started.
worker_thread* worker_thread_start(thread_starter starter, suite_entry entry,
                                   worker_context* context, worker_clocks clocks = {});
// The thread function: runs the entry, timing it on the record's clocks, and keeps its
// status and times in the record.
void worker_thread_main(void* record);
// Waits for the thread, frees the record and returns the entry's status; the thread's times
// go to times unless it is null.
int worker_thread_join(worker_thread* record, worker_times* times = nullptr);
