// The job plan: which suite instance runs, in how many threads, filed under which job type.

#include "benchmark/benchmark_object.h"

namespace {

void append_job(benchmark* object, job_type type, build_variant variant, int threads,
                double seconds) {
    // A plan adds at most eight jobs; the list never grows past its end.
    if (object->job_count >= MAX_JOBS) {
        return;
    }
    object->jobs[object->job_count] =
        benchmark_job{type, variant, threads, seconds, 0.0, 0.0, 0.0, 0.0, {}, 0, {}};
    ++object->job_count;
}

} // namespace

void benchmark_plan_jobs(benchmark* object) {
    const int cores = object->core_count;
    const double seconds = object->time_per_kernel;
    const execution_mode mode = object->execution_mode;

    if (mode == MODE_MANUAL) {
        // A Manual job runs the reference (non-optimized) instance.
        append_job(object, JOB_MANUAL, VARIANT_NON_OPTIMIZED, cores, seconds);
        return;
    }
    // Full and Workstation mode; the workstation job in Workstation mode only.
    for (build_variant variant : {VARIANT_NON_OPTIMIZED, VARIANT_OPTIMIZED}) {
        append_job(object, JOB_SINGLE_CORE, variant, 1, seconds);
        if (cores > 4) {
            append_job(object, JOB_QUAD_CORE, variant, 4, seconds);
        }
        if (cores > 1) {
            append_job(object, JOB_MULTI_CORE, variant, cores, seconds);
        }
        if (mode == MODE_WORKSTATION) {
            append_job(object, JOB_WORKSTATION, variant, cores, 8.0 * seconds);
        }
    }
}
