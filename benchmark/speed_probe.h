#pragma once
// Measurements of the machine around the timed work: how fast its processor is at a moment,
// and how coarse the suite's clock is.

#include <cstdint>

// A clock that returns seconds.
using seconds_clock = double (*)();

// Seconds that a fixed dependent chain of floating-point operations takes in the calling
// thread's processor time, fastest of a few tries. The chain is sized once, on the first
// call, to take about 20 ms of processor time; every later call does the same work, so two
// results compare the processor's speed (its frequency) at two moments. Processor time does
// not advance while other programs hold the processor, so neither the sizing nor a probe
// counts a moment without it. 0 when no clock advances.
double measure_speed_probe();

// The steps of measure_speed_probe: the seconds that `steps` steps of the chain take on
// clock, the fastest of `tries` tries; and the steps that take about target_seconds on
// clock, grown from a small chain until the fastest of three tries lasts an eighth of the
// target, then scaled to it.
double time_probe_chain(std::int64_t steps, int tries, seconds_clock clock);
std::int64_t size_probe_chain(double target_seconds, seconds_clock clock);

// The step of a clock that returns seconds: the smallest advance seen over a few changes, so
// that a moment without the processor does not count as a step. 0 when the clock did not
// advance within a second.
double measure_clock_step(double (*clock)());
