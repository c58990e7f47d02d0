// How much of the processors a job had, from what its threads and the system measured.

#include "benchmark/benchmark_object.h"

#include <algorithm>
#include <chrono>
#include <limits>

double steady_wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double processor_share(const job_processor_time& time, int thread_count) {
    if (!(time.cpu_seconds >= 0.0 && time.thread_wall_seconds > 0.0 && thread_count > 0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // More threads than processors share them by design; that is not someone else's doing.
    const double possible =
        time.processor_count > 0 ? std::min(1.0, double(time.processor_count) / thread_count) : 1.0;
    // Two clocks read at slightly different moments may put the share a hair above 1.
    return std::clamp(time.cpu_seconds / time.thread_wall_seconds / possible, 0.0, 1.0);
}

double stolen_share(const job_processor_time& time) {
    if (!(time.stolen_seconds >= 0.0 && time.wall_seconds > 0.0 && time.processor_count > 0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::clamp(time.stolen_seconds / (time.wall_seconds * time.processor_count), 0.0, 1.0);
}
