#pragma once
// Measurements of the machine around the timed work: how fast its processor is at a moment,
// and how coarse the suite's clock is.

#include <cstdint>
#include <functional>

// A clock that returns seconds.
using seconds_clock = double (*)();

// The clocks a probe can be timed on: the calling thread's processor time (negative where the
// system does not tell it) and a wall clock.
struct probe_clocks {
    seconds_clock thread_cpu;
    seconds_clock wall;
};
probe_clocks system_probe_clocks();

// The fixed work a probe times: `steps` steps of it.
using probe_work = void (*)(std::int64_t steps);

// A dependent chain of floating-point operations: each step waits for the one before, so its
// time follows the processor's clock rate (its frequency), not its width.
void run_probe_chain(std::int64_t steps);
// Independent multiply-adds streaming through two small arrays in the first-level cache: their
// time follows how many operations and memory accesses a core completes per cycle, which a
// busy sibling thread on the same core (a neighbour on a virtual machine's host) takes away
// while the clock rate, and so the chain, stays as it was.
void run_probe_lanes(std::int64_t steps);

// A fixed piece of work, timed on the thread's processor time where the system tells it, else
// on the wall clock; the fastest of a few tries counts. Processor time does not advance while
// other programs hold the processor, so neither the sizing nor a probe counts a moment without
// it. The work is sized once, when the probe is made, to take about target_seconds; every
// later measure does the same work, so two results compare the processor's speed at two
// moments.
class speed_probe {
  public:
    explicit speed_probe(const probe_clocks& clocks = system_probe_clocks(),
                         double target_seconds = 0.020, probe_work work = run_probe_chain);
    // Seconds of the chain; 0 when the clock does not advance.
    double measure() const;
    std::int64_t steps() const { return steps_; }

  private:
    seconds_clock clock_;
    probe_work work_;
    std::int64_t steps_;
};

// The measure of one probe of the chain (of the lanes) made on the first call, with the
// system's clocks.
double measure_speed_probe();
double measure_throughput_probe();

// The steps of a probe: the seconds that `steps` steps of the work take on clock, the
// fastest of `tries` tries; and the steps that take about target_seconds, grown from a small
// chain until time_chain says it lasts an eighth of the target, then scaled to it; 0 when the
// clock does not advance over a chain of tens of milliseconds (instead of growing the chain
// to hours).
double time_probe_chain(std::int64_t steps, int tries, seconds_clock clock,
                        probe_work work = run_probe_chain);
using chain_timer = std::function<double(std::int64_t steps)>;
std::int64_t size_probe_chain(double target_seconds, const chain_timer& time_chain);

// The step of a clock that returns seconds: the smallest advance seen over a few changes, so
// that a moment without the processor does not count as a step. 0 when the clock did not
// advance within a second.
double measure_clock_step(double (*clock)());
