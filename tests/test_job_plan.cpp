// The job plan of every mode and core count.

#include "benchmark/benchmark_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plans jobs on a fresh benchmark object and compares the whole list, order included, with an
// expected one. plan() sets mode, core count and time, calls benchmark_plan_jobs and copies the
// first job_count entries into comparable values. Two further tests call the planner directly, to
// look at single fields and at what a second call does to a list that already has entries.
struct planned {
    int job_type;
    int build_variant;
    int thread_count;
    double time_per_kernel;
    // Compares the times exactly, which works because 0.5 and 4.0 have exact binary forms.
    bool operator==(const planned&) const = default;
};

// GoogleTest finds this operator through the type's namespace; without it a failed comparison
// would print raw bytes. The two type fields index name tables, so they must be valid values.
std::ostream& operator<<(std::ostream& out, const planned& job) {
    return out << "{" << job_type_names[job.job_type] << ", "
               << build_variant_names[job.build_variant] << ", " << job.thread_count << ", "
               << job.time_per_kernel << "}";
}

std::vector<planned> plan(execution_mode mode, int cores, double seconds) {
    // The braces matter: planning appends after job_count entries, so the count must not start
    // indeterminate.
    benchmark object{};
    object.execution_mode = mode;
    object.core_count = cores;
    object.time_per_kernel = seconds;
    benchmark_plan_jobs(&object);
    std::vector<planned> jobs;
    for (int i = 0; i < object.job_count; ++i) {
        const benchmark_job& job = object.jobs[i];
        jobs.push_back({job.job_type, job.build_variant, job.thread_count, job.time_per_kernel});
    }
    return jobs;
}

constexpr int N = VARIANT_NON_OPTIMIZED;
constexpr int O = VARIANT_OPTIMIZED;

struct plan_case {
    const char* name;
    execution_mode mode;
    int cores;
    std::vector<planned> expected;
};

} // namespace

TEST(JobPlan, EveryModeAndCoreCount) {
    // Rules behind the rows: the multi-core job appears from 2 cores and the quad-core job from 5,
    // since with 4 cores the multi-core job already runs 4 threads. The workstation job uses all
    // cores for eight times the time, 8 × 0.5 = 4.0. The non-optimized jobs come first, then the
    // same list optimized. Manual mode passes the core count through, even 0 or -2.
    const plan_case cases[] = {
        {"manual, 4 cores", MODE_MANUAL, 4, {{JOB_MANUAL, N, 4, 0.5}}},
        {"manual, 0 cores", MODE_MANUAL, 0, {{JOB_MANUAL, N, 0, 0.5}}},
        {"manual, negative", MODE_MANUAL, -2, {{JOB_MANUAL, N, -2, 0.5}}},
        {"full, 0 cores",
         MODE_FULL,
         0,
         {{JOB_SINGLE_CORE, N, 1, 0.5}, {JOB_SINGLE_CORE, O, 1, 0.5}}},
        {"full, 1 core",
         MODE_FULL,
         1,
         {{JOB_SINGLE_CORE, N, 1, 0.5}, {JOB_SINGLE_CORE, O, 1, 0.5}}},
        {"full, 4 cores",
         MODE_FULL,
         4,
         {{JOB_SINGLE_CORE, N, 1, 0.5},
          {JOB_MULTI_CORE, N, 4, 0.5},
          {JOB_SINGLE_CORE, O, 1, 0.5},
          {JOB_MULTI_CORE, O, 4, 0.5}}},
        {"full, 5 cores",
         MODE_FULL,
         5,
         {{JOB_SINGLE_CORE, N, 1, 0.5},
          {JOB_QUAD_CORE, N, 4, 0.5},
          {JOB_MULTI_CORE, N, 5, 0.5},
          {JOB_SINGLE_CORE, O, 1, 0.5},
          {JOB_QUAD_CORE, O, 4, 0.5},
          {JOB_MULTI_CORE, O, 5, 0.5}}},
        {"workstation, 1 core",
         MODE_WORKSTATION,
         1,
         {{JOB_SINGLE_CORE, N, 1, 0.5},
          {JOB_WORKSTATION, N, 1, 4.0},
          {JOB_SINGLE_CORE, O, 1, 0.5},
          {JOB_WORKSTATION, O, 1, 4.0}}},
        {"workstation, 2 cores",
         MODE_WORKSTATION,
         2,
         {{JOB_SINGLE_CORE, N, 1, 0.5},
          {JOB_MULTI_CORE, N, 2, 0.5},
          {JOB_WORKSTATION, N, 2, 4.0},
          {JOB_SINGLE_CORE, O, 1, 0.5},
          {JOB_MULTI_CORE, O, 2, 0.5},
          {JOB_WORKSTATION, O, 2, 4.0}}},
        {"workstation, 8 cores",
         MODE_WORKSTATION,
         8,
         {{JOB_SINGLE_CORE, N, 1, 0.5},
          {JOB_QUAD_CORE, N, 4, 0.5},
          {JOB_MULTI_CORE, N, 8, 0.5},
          {JOB_WORKSTATION, N, 8, 4.0},
          {JOB_SINGLE_CORE, O, 1, 0.5},
          {JOB_QUAD_CORE, O, 4, 0.5},
          {JOB_MULTI_CORE, O, 8, 0.5},
          {JOB_WORKSTATION, O, 8, 4.0}}},
    };
    for (const plan_case& c : cases) {
        EXPECT_EQ(plan(c.mode, c.cores, 0.5), c.expected) << c.name;
    }
}

TEST(JobPlan, ManualJobRunsTheNonOptimizedInstance) {
    benchmark object{};
    object.execution_mode = MODE_MANUAL;
    object.core_count = 2;
    object.time_per_kernel = 0.25;
    benchmark_plan_jobs(&object);
    ASSERT_EQ(object.job_count, 1);
    EXPECT_EQ(object.jobs[0].build_variant, VARIANT_NON_OPTIMIZED);
    EXPECT_EQ(object.jobs[0].time_per_kernel, 0.25);
}

TEST(JobPlan, AppendsAfterExistingEntriesAndNeverPastTheEnd) {
    benchmark object{};
    object.execution_mode = MODE_WORKSTATION;
    object.core_count = 8;
    object.time_per_kernel = 1.0;
    benchmark_plan_jobs(&object);
    // Four job types for each of two build variants.
    ASSERT_EQ(object.job_count, 8);
    benchmark_plan_jobs(&object); // a second plan has room for two more entries only
    EXPECT_EQ(object.job_count, MAX_JOBS);
    // The second plan starts over with its single-core and quad-core jobs; its other six find no
    // room and are dropped.
    EXPECT_EQ(object.jobs[8].job_type, JOB_SINGLE_CORE);
    EXPECT_EQ(object.jobs[9].job_type, JOB_QUAD_CORE);
    // Planning fills the list but does not advance the position of the next job.
    EXPECT_EQ(object.next_job, 0);
}
