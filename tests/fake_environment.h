#pragma once
// A run environment for tests: the compiled instances with their entries replaced by quick
// stand-ins, any thread starter and speed probe, handed to a benchmark object instead of the
// real ones.

#include "benchmark/benchmark_object.h"

struct fake_environment {
    suite_instance non_optimized = suite_unoptimized::instance;
    suite_instance optimized = suite_optimized::instance;
    thread_starter start_thread = platform::start_thread;
    // A machine whose speed never changes, unless a test says otherwise.
    double (*speed_probe)() = [] { return 0.02; };
    double (*throughput_probe)() = [] { return 0.02; };
    // Clocks that never advance: a job's share of the processors is unknown and raises no
    // warning, unless a test plants clocks that say otherwise.
    double (*thread_cpu_seconds)() = [] { return 0.0; };
    double (*wall_seconds)() = [] { return 0.0; };
    double (*stolen_seconds)() = [] { return -1.0; };
    int (*processor_count)() = [] { return 2; };

    void use_suites(suite_entry non_optimized_entry, suite_entry optimized_entry) {
        non_optimized.entry = non_optimized_entry;
        optimized.entry = optimized_entry;
    }

    // The object keeps pointers to this record's instances: it must outlive the run.
    void install(benchmark& object) const {
        object.environment.instances[VARIANT_NON_OPTIMIZED] = &non_optimized;
        object.environment.instances[VARIANT_OPTIMIZED] = &optimized;
        object.environment.start_thread = start_thread;
        object.environment.speed_probe = speed_probe;
        object.environment.throughput_probe = throughput_probe;
        object.environment.thread_cpu_seconds = thread_cpu_seconds;
        object.environment.wall_seconds = wall_seconds;
        object.environment.stolen_seconds = stolen_seconds;
        object.environment.processor_count = processor_count;
    }
};

// How many result blocks of the object a job has filled.
inline int valid_blocks(const benchmark& object) {
    int count = 0;
    for (const auto& row : object.results) {
        for (const result_block& block : row) {
            count += block.valid;
        }
    }
    return count;
}
