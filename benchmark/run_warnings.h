#pragma once

#include "benchmark/benchmark_object.h"

// A time per kernel shorter than this many steps of the suite's clock is timed too coarsely.
constexpr int SHORTEST_TIME_IN_CLOCK_STEPS = 20;
// A speed probe that differs by more than this share before and after a job means the
// machine's speed changed while the job ran.
constexpr double LARGEST_PROBE_DRIFT = 0.05;

// Fills the object's warnings from its finished jobs, its time per kernel, the measured
// clock step and the speed probes around every job.
void collect_run_warnings(benchmark* object);
