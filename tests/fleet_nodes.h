#pragma once
// A machine of the fleet tests' usual fleet, made in memory: Full plan, 2 threads on 2 logical
// processors, version 3.0.0, optimized at x86-64-v3.

#include "fleet/fleet_entry.h"

#include <cmath>
#include <string>

namespace fleet_nodes {

inline fleet_entry node(const std::string& name, double overall, const std::string& start,
                        const std::string& processor = "Model A") {
    fleet_entry entry;
    entry.label = entry.node = name;
    entry.file_name = name + "-" + start + ".json";
    entry.start_time = start;
    entry.processor = processor;
    entry.overall.value = overall;
    entry.optimized.value = 3.0 * overall;
    entry.manual.value = NAN;
    entry.settings.architecture = "x86-64";
    entry.settings.version = "3.0.0";
    entry.settings.optimized_isa = "x86-64-v3";
    entry.settings.execution_mode = MODE_FULL;
    entry.settings.time_per_kernel = 0.5;
    entry.settings.thread_count = 2;
    entry.settings.job_threads = "Single core 1, Multi core 2";
    entry.settings.logical_processors = 2;
    return entry;
}

} // namespace fleet_nodes
