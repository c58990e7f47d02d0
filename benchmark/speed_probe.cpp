#include "benchmark/speed_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

// Where every chain leaves its result, so that the chain cannot be left out.
volatile double probe_sink;

constexpr double probe_target_seconds = 0.020;
constexpr int probe_tries = 5;

// Each step depends on the one before, so neither the compiler nor the processor can run
// steps side by side: the time follows the machine's speed, not its width.
double chain_seconds(std::int64_t steps) {
    const auto start = std::chrono::steady_clock::now();
    double value = 1.0;
    for (std::int64_t i = 0; i < steps; ++i) {
        value = value * 0.999999937 + 0.000000061;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    probe_sink = value;
    return elapsed.count();
}

std::int64_t calibrated_steps() {
    std::int64_t steps = 1 << 16;
    double seconds = chain_seconds(steps);
    while (seconds < probe_target_seconds / 2 && steps < (std::int64_t{1} << 40)) {
        steps *= 2;
        seconds = chain_seconds(steps);
    }
    return seconds > 0.0 ? static_cast<std::int64_t>(steps * (probe_target_seconds / seconds))
                         : steps;
}

} // namespace

double measure_speed_probe() {
    static const std::int64_t steps = calibrated_steps();
    double best = chain_seconds(steps);
    for (int i = 1; i < probe_tries; ++i) {
        best = std::min(best, chain_seconds(steps));
    }
    return best;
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
