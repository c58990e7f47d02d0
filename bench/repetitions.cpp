// Times one run of every kernel in an optimized instance with R and with 2R repetitions and
// prints the ratio of the two times. Every repetition is measured work, so the ratio should
// be close to 2 for every kernel; a ratio near 1 would mean that the compiler merged or
// dropped repetitions.
//
// Usage: bench-repetitions [--processor-time] [pass [level]]
//            (pass 0, 1 or 2, default 0; level x86-64, x86-64-v3 or x86-64-v4, default the
//            highest this machine runs; --processor-time times by the thread's processor
//            time instead of the wall clock, for a machine shared with other work)
//        bench-repetitions --levels         (the levels this machine runs, one a line)

#include "benchmark/optimized_instances.h"
#include "kernels/suite.h"
#include "platform/processor_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr double shortest_run_seconds = 0.04;
constexpr int timed_tries = 5;

// The wall clock, or the thread's processor time, which a busy machine's waits leave out.
bool processor_time = false;

double now_seconds() {
    if (processor_time) {
        return platform::thread_cpu_seconds();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct records {
    std::unique_ptr<kernel_space> space = std::make_unique<kernel_space>();
    std::unique_ptr<kernel_timing> timing = std::make_unique<kernel_timing>();
    suite_params params{};
};

// One kernel run of lpass × multiplier repetitions in a single group; the set-up (fresh
// data) is not timed.
double run_seconds(const suite_instance& instance, records& r, int pass, int kernel,
                   int multiplier) {
    r.timing->pass_index = pass;
    r.timing->repetition_multiplier = multiplier;
    r.timing->group_count = 0;
    r.timing->group_counts[pass][kernel] = 1;
    instance.setup_kernel(r.space.get(), r.timing.get(), kernel, nullptr);
    const double start = now_seconds();
    instance.kernel_runs[kernel](r.space.get(), r.timing.get(), &r.params);
    return now_seconds() - start;
}

// The fastest of a few runs of R and of 2R repetitions, taken in turn so that a slow
// moment of the machine affects both alike.
void best_seconds(const suite_instance& instance, records& r, int pass, int kernel, int multiplier,
                  double& single, double& twice) {
    single = run_seconds(instance, r, pass, kernel, multiplier);
    twice = run_seconds(instance, r, pass, kernel, 2 * multiplier);
    for (int i = 1; i < timed_tries; ++i) {
        single = std::min(single, run_seconds(instance, r, pass, kernel, multiplier));
        twice = std::min(twice, run_seconds(instance, r, pass, kernel, 2 * multiplier));
    }
}

int usage() {
    std::fprintf(stderr, "usage: bench-repetitions [--processor-time] [pass 0, 1 or 2 [level]] | "
                         "--levels (the levels this machine runs)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--processor-time") == 0) {
        processor_time = platform::thread_cpu_seconds() >= 0.0;
        --argc;
        ++argv;
    }
    const platform::isa_level host_level = platform::highest_runnable_isa_level();
    if (argc > 1 && std::strcmp(argv[1], "--levels") == 0) {
        for (int level = 0; level <= host_level; ++level) {
            std::printf("%s\n", platform::isa_level_name(level));
        }
        return 0;
    }
    const int pass = argc > 1 ? std::atoi(argv[1]) : 0;
    const std::optional<platform::isa_level> named =
        argc > 2 ? platform::isa_level_from_name(argv[2]) : host_level;
    if (pass < 0 || pass > 2 || !named) {
        return usage();
    }
    const platform::isa_level level = *named;
    if (level > host_level) {
        std::fprintf(stderr, "bench-repetitions: this machine cannot run %s code\n",
                     platform::isa_level_name(level));
        return 2;
    }
    const suite_instance& instance = optimized_instance(level);
    records r;
    std::printf("Optimized instance %s, pass %d: one kernel run of R and of 2R repetitions\n",
                platform::isa_level_name(level), pass);
    std::printf("kernel  %10s  %12s  %12s  %6s\n", "R", "R (ms)", "2R (ms)", "ratio");
    double lowest = 1e300;
    double highest = 0.0;
    for (int kernel = 1; kernel <= 24; ++kernel) {
        int multiplier = 1;
        while (run_seconds(instance, r, pass, kernel, multiplier) < shortest_run_seconds &&
               multiplier < (1 << 24)) {
            multiplier *= 2;
        }
        double single = 0.0;
        double twice = 0.0;
        best_seconds(instance, r, pass, kernel, multiplier, single, twice);
        const double ratio = twice / single;
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
        std::printf("%6d  %10d  %12.3f  %12.3f  %6.3f\n", kernel,
                    instance.lpass[pass][kernel] * multiplier, single * 1000.0, twice * 1000.0,
                    ratio);
    }
    std::printf("ratios from %.3f to %.3f\n", lowest, highest);
    return 0;
}
