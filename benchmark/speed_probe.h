#pragma once
// Measurements of the machine around the timed work: how fast it is at a moment, and how
// coarse the suite's clock is.

// Seconds that a fixed dependent chain of floating-point operations takes, best of a few
// tries. The chain is sized once, on the first call, to last about 20 ms; every later call
// does the same work, so two results compare the machine's speed at two moments.
double measure_speed_probe();

// The step of a clock that returns seconds: the smallest advance seen over a few changes, so
// that a moment without the processor does not count as a step. 0 when the clock did not
// advance within a second.
double measure_clock_step(double (*clock)());
