#include "benchmark/speed_probe.h"

#include "platform/processor_time.h"

#include <chrono>
#include <cstdint>

namespace {

// Where every chain leaves its result, so that the chain cannot be left out.
volatile double probe_sink;
// Read once per pass over the lanes, so that the compiler can neither turn the passes into one
// chain per lane (a loop interchange) nor fold them together.
volatile double lane_factor = 0.999999937;

constexpr int probe_tries = 3;
constexpr int sizing_tries = 3;
constexpr std::int64_t largest_chain = std::int64_t{1} << 40;
// A chain this long lasts tens of milliseconds on any processor, several steps of the coarsest
// thread clock; a clock that has not advanced over it never will.
constexpr std::int64_t longest_chain_on_a_stopped_clock = std::int64_t{1} << 26;

// 2 × 8 KiB: well inside the first-level cache of any processor, so the lanes measure the
// core, not the memory.
constexpr int lane_count = 1024;

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void run_probe_chain(std::int64_t steps) {
    double value = 1.0;
    for (std::int64_t i = 0; i < steps; ++i) {
        value = value * 0.999999937 + 0.000000061;
    }
    probe_sink = value;
}

void run_probe_lanes(std::int64_t steps) {
    double lanes[lane_count];
    double inputs[lane_count];
    for (int i = 0; i < lane_count; ++i) {
        lanes[i] = 1.0;
        inputs[i] = 1.0 / (i + 1);
    }
    // One step is one pass over the lanes; each lane depends only on its own last value.
    const std::int64_t passes = steps / lane_count + 1;
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        const double factor = lane_factor;
        for (int i = 0; i < lane_count; ++i) {
            lanes[i] = lanes[i] * factor + inputs[i] * 0.000000061;
        }
    }
    double sum = 0.0; // every lane counts, so none can be left out
    for (const double lane : lanes) {
        sum += lane;
    }
    probe_sink = sum;
}

probe_clocks system_probe_clocks() {
    return {platform::thread_cpu_seconds, steady_seconds};
}

speed_probe::speed_probe(const probe_clocks& clocks, double target_seconds, probe_work work)
    : clock_(clocks.thread_cpu() >= 0.0 ? clocks.thread_cpu : clocks.wall), work_(work),
      steps_(size_probe_chain(target_seconds, [this](std::int64_t steps) {
          return time_probe_chain(steps, sizing_tries, clock_, work_);
      })) {}

double speed_probe::measure() const {
    return time_probe_chain(steps_, probe_tries, clock_, work_);
}

double measure_speed_probe() {
    static const speed_probe probe;
    return probe.measure();
}

double measure_throughput_probe() {
    static const speed_probe probe(system_probe_clocks(), 0.020, run_probe_lanes);
    return probe.measure();
}

double time_probe_chain(std::int64_t steps, int tries, seconds_clock clock, probe_work work) {
    double fastest = 0.0;
    for (int i = 0; i < tries; ++i) {
        const double start = clock();
        work(steps);
        const double seconds = clock() - start;
        if (i == 0 || seconds < fastest) {
            fastest = seconds;
        }
    }
    return fastest;
}

std::int64_t size_probe_chain(double target_seconds, const chain_timer& time_chain) {
    std::int64_t steps = std::int64_t{1} << 16;
    double seconds = time_chain(steps);
    while (seconds < target_seconds / 8 && steps < largest_chain) {
        if (!(seconds > 0.0) && steps >= longest_chain_on_a_stopped_clock) {
            break;
        }
        steps *= 2;
        seconds = time_chain(steps);
    }
    if (!(seconds > 0.0)) {
        return 0; // no chain: every probe then measures 0 at once
    }
    const double scaled = static_cast<double>(steps) * (target_seconds / seconds);
    return scaled < static_cast<double>(largest_chain) ? static_cast<std::int64_t>(scaled)
                                                       : largest_chain;
}

double measure_clock_step(double (*clock)()) {
    constexpr int changes_to_see = 8;
    constexpr double give_up_after = 1.0;
    const auto started = std::chrono::steady_clock::now();
    double smallest = 0.0;
    double last = clock();
    int changes = 0;
    while (changes <= changes_to_see) {
        const double now = clock();
        if (now != last) {
            // The first change ends a step that began before the first reading.
            if (changes > 0 && (smallest == 0.0 || now - last < smallest)) {
                smallest = now - last;
            }
            ++changes;
            last = now;
        }
        if (std::chrono::steady_clock::now() - started >
            std::chrono::duration<double>(give_up_after)) {
            break;
        }
    }
    return smallest;
}
