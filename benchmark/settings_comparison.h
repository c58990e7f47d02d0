#pragma once
// The settings that make two runs' scores comparable, and the differences between two runs
// in them: one comparison for --compare and for the fleet report.

#include "benchmark/run_record.h"

#include <string>
#include <vector>

// What a run was built and run with, as far as it moves a score other than through the
// machine's speed. Not the number of repetitions: more of them make a score surer, not
// higher or lower. Texts as the files hold them, not yet made safe to show.
struct comparable_settings {
    std::string architecture; // "x86-64", "aarch64"
    std::string version;
    std::string compiler;
    std::string kernel_flags[BUILD_VARIANT_COUNT];
    std::string optimized_isa;
    bool profile_feedback = false; // the optimized instances built from a training run's counts
    ::execution_mode execution_mode = MODE_FULL;
    double time_per_kernel = 0.0;
    int thread_count = 0;       // the widest job's threads
    std::string job_threads;    // every job with its threads, "Single core 1, Multi core 2"
    int logical_processors = 0; // of the machine, as the program saw them

    bool operator==(const comparable_settings&) const = default;
};

comparable_settings settings_of(const run_record& record);

// The facts compared, in the order of comparable_settings.
enum class compared_setting {
    architecture,
    version,
    compiler,
    optimized_flags,
    non_optimized_flags,
    optimized_isa,
    profile_feedback,
    mode,
    time_per_kernel,
    thread_count,
    job_threads,
    logical_processors,
};

// One fact in which two runs differ.
struct settings_difference {
    compared_setting setting;
    const char* facts;    // the fact in the plural, "program versions"
    std::string value;    // this run's, as a value: "2.9.0", "1", "0.05 s"
    std::string other;    // the other run's
    std::string in_words; // this run's in words: "version 2.9.0", "1 thread"
    const char* verb;     // what the other run did with its value: "ran", "had", "used"
};

// The facts in which a differs from b, in the order of comparable_settings. A thread count
// per job is named only when the widest job's threads and the plan agree (it follows from
// them otherwise).
std::vector<settings_difference> settings_differences(const comparable_settings& a,
                                                      const comparable_settings& b);

// The difference in words against whose values, e.g. "1 thread where the others ran 2",
// "version 2.9.0 where the baseline ran 3.0.0". Texts from files as they are.
std::string difference_in_words(const settings_difference& difference, const std::string& whose);
