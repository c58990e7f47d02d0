// Times the run's cross-check of both kernel instances (each runs every kernel of every pass
// once and fingerprints its data space after each) and prints its share of a default Full
// run on this machine: 72 timed kernel runs of 0.5 s per job, 4 jobs on 2 to 4 logical
// processors, 6 from 5 on.
//
// Usage: bench-verification

#include "benchmark/engine.h"
#include "benchmark/optimized_instances.h"
#include "benchmark/verification.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

int main() {
    constexpr int tries = 3;
    // The run checks the optimized instance it is going to time.
    const suite_instance& chosen = optimized_instance(platform::highest_runnable_isa_level());
    double best = 0.0;
    for (int i = 0; i < tries; ++i) {
        const auto start = std::chrono::steady_clock::now();
        instance_fingerprints optimized{};
        instance_fingerprints unoptimized{};
        if (!fingerprint_instance(chosen, &optimized) ||
            !fingerprint_instance(suite_unoptimized::instance, &unoptimized)) {
            std::fprintf(stderr, "bench-verification: out of memory\n");
            return 1;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = i == 0 ? elapsed.count() : std::min(best, elapsed.count());
        if (first_difference(optimized, unoptimized).pass >= 0) {
            std::fprintf(stderr, "bench-verification: the instances differ\n");
            return 1;
        }
    }
    const int cores = system_core_count();
    const int jobs = cores > 4 ? 6 : (cores > 1 ? 4 : 2);
    const double full_run_floor = jobs * PASS_COUNT * KERNEL_COUNT * 0.5;
    std::printf("verification (both instances, best of %i): %.3f s\n", tries, best);
    std::printf("share of a default Full run (%i jobs, at least %.0f s): %.3f %%\n", jobs,
                full_run_floor, 100.0 * best / full_run_floor);
    return 0;
}
