#include "benchmark/speed_probe.h"

#include "platform/processor_time.h"

#include <chrono>
#include <cstdint>

namespace {

// Where every chain leaves its result, so that the chain cannot be left out.
volatile double probe_sink;

constexpr int probe_tries = 3;
constexpr int sizing_tries = 3;
constexpr std::int64_t largest_chain = std::int64_t{1} << 40;
// A chain this long lasts tens of milliseconds on any processor, several steps of the coarsest
// thread clock; a clock that has not advanced over it never will.
constexpr std::int64_t longest_chain_on_a_stopped_clock = std::int64_t{1} << 26;

// Each step depends on the one before, so neither the compiler nor the processor can run
// steps side by side: the time follows the processor's clock rate, not its width.
void run_chain(std::int64_t steps) {
    double value = 1.0;
    for (std::int64_t i = 0; i < steps; ++i) {
        value = value * 0.999999937 + 0.000000061;
    }
    probe_sink = value;
}

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

probe_clocks system_probe_clocks() {
    return {platform::thread_cpu_seconds, steady_seconds};
}

speed_probe::speed_probe(const probe_clocks& clocks, double target_seconds)
    : clock_(clocks.thread_cpu() >= 0.0 ? clocks.thread_cpu : clocks.wall),
      steps_(size_probe_chain(target_seconds, [this](std::int64_t steps) {
          return time_probe_chain(steps, sizing_tries, clock_);
      })) {}

double speed_probe::measure() const {
    return time_probe_chain(steps_, probe_tries, clock_);
}

double measure_speed_probe() {
    static const speed_probe probe;
    return probe.measure();
}

double time_probe_chain(std::int64_t steps, int tries, seconds_clock clock) {
    double fastest = 0.0;
    for (int i = 0; i < tries; ++i) {
        const double start = clock();
        run_chain(steps);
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
