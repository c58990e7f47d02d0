// The run loop: plans the jobs, runs each one in its worker threads, adds the threads' rates
// into the job's result block and computes the block's statistics.

#include "benchmark/benchmark_object.h"
#include "benchmark/run_warnings.h"
#include "benchmark/statistics.h"
#include "benchmark/verification.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {

// "hh:mm dd/mm/yyyy" in local time; empty when the clock cannot be read.
std::string current_date_text() {
    std::tm local{};
    if (!platform::local_time(std::time(nullptr), &local)) {
        return {};
    }
    char text[256];
    std::snprintf(text, sizeof text, "%02i:%02i %02i/%02i/%i", local.tm_hour, local.tm_min,
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

const suite_instance& instance_for_variant(const run_environment& environment,
                                           build_variant variant) {
    return *environment.instances[variant == VARIANT_OPTIMIZED ? VARIANT_OPTIMIZED
                                                               : VARIANT_NON_OPTIMIZED];
}

// Runs one job: starts its threads one after another, joins them in creation order, then
// files the summed rates. On failure every started thread is still joined, and the job's
// block is left as it was.
benchmark_status run_job(benchmark* object, benchmark_job& job) {
    const run_environment& environment = object->environment;
    const suite_entry entry = instance_for_variant(environment, job.build_variant).entry;
    const int thread_count = job.thread_count > 0 ? job.thread_count : 0;

    std::vector<std::unique_ptr<worker_context>> contexts;
    std::vector<worker_thread*> threads;
    try {
        contexts.reserve(thread_count);
        threads.reserve(thread_count);
    } catch (const std::bad_alloc&) {
        return STATUS_THREAD_START_FAILED;
    }

    const worker_clocks clocks{environment.thread_cpu_seconds, environment.wall_seconds};
    const double stolen_before = environment.stolen_seconds();
    const double started = environment.wall_seconds();

    benchmark_status status = STATUS_OK;
    for (int i = 0; i < thread_count; ++i) {
        std::unique_ptr<worker_context> context(new (std::nothrow) worker_context{});
        if (context == nullptr) {
            status = STATUS_THREAD_START_FAILED;
            break;
        }
        context->time_per_kernel = job.time_per_kernel;
        context->deadline = object->deadline;
        if (i == 0) {
            context->progress_hook = {object, benchmark_report_progress};
        }
        worker_thread* thread =
            worker_thread_start(environment.start_thread, entry, context.get(), clocks);
        contexts.push_back(std::move(context)); // room reserved: cannot throw
        if (thread == nullptr) {
            status = STATUS_THREAD_START_FAILED;
            break;
        }
        threads.push_back(thread);
    }

    job_processor_time time{};
    bool cpu_known = true;
    for (worker_thread* thread : threads) {
        worker_times times{};
        const int suite_status = worker_thread_join(thread, &times);
        if (suite_status != SUITE_COMPLETE && status == STATUS_OK) {
            status = suite_status == SUITE_STOPPED ? STATUS_TIME_LIMIT : STATUS_SUITE_FAILED;
        }
        cpu_known = cpu_known && times.cpu_seconds >= 0.0;
        time.cpu_seconds += times.cpu_seconds;
        time.thread_wall_seconds += times.wall_seconds;
    }
    if (status != STATUS_OK) {
        return status;
    }
    time.wall_seconds = environment.wall_seconds() - started;
    const double stolen_after = environment.stolen_seconds();
    time.stolen_seconds =
        stolen_before >= 0.0 && stolen_after >= 0.0 ? stolen_after - stolen_before : -1.0;
    if (!cpu_known) {
        time.cpu_seconds = -1.0;
    }
    time.processor_count = environment.processor_count();
    job.processor_time = time;

    result_block& block = object->results[job.build_variant][job.job_type];
    for (const auto& context : contexts) {
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            block.rates[k] += context->result.rates[k];
            for (int pass = 0; pass < PASS_COUNT; ++pass) {
                job.pass_rates[pass][k] += context->pass_rates[pass][k];
            }
        }
        job.unclean_kernels |= context->unclean_kernels;
    }
    compute_block_statistics(&block);
    return STATUS_OK;
}

bool deadline_passed(const benchmark& object) {
    const double deadline = object.deadline;
    return deadline > 0.0 &&
           instance_for_variant(object.environment, VARIANT_NON_OPTIMIZED).suite_timer() >=
               deadline;
}

// Fingerprints both instances and compares them. The verdict and the fingerprints stay in
// the object whatever the outcome.
benchmark_status verify_instances(benchmark* object) {
    instance_fingerprints fingerprints[BUILD_VARIANT_COUNT]{};
    for (build_variant variant : {VARIANT_NON_OPTIMIZED, VARIANT_OPTIMIZED}) {
        if (!fingerprint_instance(instance_for_variant(object->environment, variant),
                                  &fingerprints[variant])) {
            return STATUS_SUITE_FAILED;
        }
    }
    benchmark_verification& verification = object->verification;
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        static_assert(sizeof verification.fingerprints[variant] == sizeof fingerprints[variant]);
        std::memcpy(verification.fingerprints[variant], fingerprints[variant].values,
                    sizeof fingerprints[variant].values);
    }
    const kernel_position difference =
        first_difference(fingerprints[VARIANT_OPTIMIZED], fingerprints[VARIANT_NON_OPTIMIZED]);
    verification.differing_pass = difference.pass;
    verification.differing_kernel = difference.kernel;
    if (difference.pass >= 0) {
        verification.verdict = VERIFICATION_FAILED;
        return STATUS_VERIFICATION_FAILED;
    }
    verification.verdict = VERIFICATION_PASSED;
    return STATUS_OK;
}

} // namespace

benchmark_status benchmark_run(benchmark* object) {
    // The job list is never cleared, so an object runs once; a second run changes nothing.
    if (object->job_count > 0) {
        return STATUS_ALREADY_RUN;
    }
    benchmark_plan_jobs(object);
    try {
        object->date = current_date_text();
    } catch (const std::bad_alloc&) {
        return STATUS_OUT_OF_MEMORY; // before any thread has started
    }

    // Before any job: the instances must agree, or no rate means anything. An object handed
    // an earlier object's passed check does not repeat it.
    if (object->verification.verdict != VERIFICATION_PASSED) {
        const benchmark_status verified = verify_instances(object);
        if (verified != STATUS_OK) {
            return verified;
        }
    }
    if (deadline_passed(*object)) {
        return STATUS_TIME_LIMIT;
    }
    object->clock_step = measure_clock_step(
        instance_for_variant(object->environment, VARIANT_NON_OPTIMIZED).suite_timer);

    const benchmark_status status = benchmark_run_jobs(object);
    if (status != STATUS_OK) {
        return status;
    }
    try {
        collect_run_warnings(object);
    } catch (const std::bad_alloc&) {
        return STATUS_OUT_OF_MEMORY; // every thread has been joined
    }
    if (object->progress.function != nullptr) {
        object->progress.function(object->progress.user_data, 100, "Done!");
    }
    return STATUS_OK;
}

benchmark_status benchmark_run_jobs(benchmark* object) {
    // One probe between two jobs serves as the after of the one and the before of the next.
    const run_environment& environment = object->environment;
    const bool any_job = object->next_job < object->job_count;
    double last_probe = any_job ? environment.speed_probe() : 0.0;
    double last_throughput = any_job ? environment.throughput_probe() : 0.0;
    while (object->next_job < object->job_count) {
        if (deadline_passed(*object)) {
            return STATUS_TIME_LIMIT;
        }
        benchmark_job& job = object->jobs[object->next_job];
        job.probe_before = last_probe;
        job.throughput_before = last_throughput;
        const benchmark_status status = run_job(object, job);
        if (status != STATUS_OK) {
            return status; // the failed job stays at next_job; later jobs do not run
        }
        last_probe = environment.speed_probe();
        last_throughput = environment.throughput_probe();
        job.probe_after = last_probe;
        job.throughput_after = last_throughput;
        ++object->next_job;
    }
    return STATUS_OK;
}

void benchmark_report_progress(void* user_data, int kernel, int pass) {
    const auto* object = static_cast<const benchmark*>(user_data);
    const int job_count = object->job_count;
    const int position = object->next_job;
    if (position < 0 || position >= job_count || kernel < 1 || kernel > KERNEL_COUNT) {
        return;
    }
    const benchmark_job& job = object->jobs[position];

    char text[256];
    std::snprintf(text, sizeof text, "%s | %s | Run %i/%i | Kernel %i/%i | %s",
                  job_type_names[job.job_type], build_variant_names[job.build_variant], pass + 1,
                  PASS_COUNT, kernel, KERNEL_COUNT, kernel_names[kernel - 1]);

    // This job's share of the line (truncated before dividing by the job count) plus the
    // share of the jobs before it.
    const int within_job =
        static_cast<int>(100.0 * (kernel + KERNEL_COUNT * pass) / (PASS_COUNT * KERNEL_COUNT));
    const int percent = within_job / job_count + static_cast<int>(100.0 * position / job_count);

    if (object->progress.function != nullptr) {
        object->progress.function(object->progress.user_data, percent, text);
    }
}

worker_thread* worker_thread_start(thread_starter starter, suite_entry entry,
                                   worker_context* context, worker_clocks clocks) {
    std::unique_ptr<worker_thread> record(new (std::nothrow) worker_thread{});
    if (record == nullptr) {
        return nullptr;
    }
    record->entry = entry;
    record->context = context;
    record->clocks = clocks;
    record->handle = starter(worker_thread_main, record.get());
    if (record->handle == nullptr) {
        return nullptr;
    }
    return record.release();
}

void worker_thread_main(void* record) {
    auto* thread = static_cast<worker_thread*>(record);
    const double cpu_start = thread->clocks.thread_cpu_seconds();
    const double wall_start = thread->clocks.wall_seconds();
    thread->status = thread->entry(thread->context);
    const double cpu_end = thread->clocks.thread_cpu_seconds();
    thread->times.wall_seconds = thread->clocks.wall_seconds() - wall_start;
    thread->times.cpu_seconds = cpu_start >= 0.0 && cpu_end >= 0.0 ? cpu_end - cpu_start : -1.0;
}

int worker_thread_join(worker_thread* record, worker_times* times) {
    std::unique_ptr<worker_thread> owned(record);
    platform::join_thread(owned->handle);
    if (times != nullptr) {
        *times = owned->times;
    }
    return owned->status;
}
