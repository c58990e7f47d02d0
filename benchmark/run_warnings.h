#pragma once

#include "benchmark/benchmark_object.h"

// A time per kernel shorter than this many steps of the suite's clock is timed too coarsely.
constexpr int SHORTEST_TIME_IN_CLOCK_STEPS = 20;
// A speed probe that differs by more than this share before and after a job means the
// processor's speed changed while the job ran.
constexpr double LARGEST_PROBE_DRIFT = 0.05;
// A job whose threads were kept off the processors for more than this share of their time
// (by other programs or by the hypervisor) gets a warning: its score is too low by about as
// much. On an idle machine the threads run 99 % of their time or more; ten per cent is
// beyond the spread of repeated runs on a quiet machine and shows in every score.
constexpr double LARGEST_HELD_SHARE = 0.10;

// Fills the object's warnings from its finished jobs, its time per kernel, the measured
// clock step, the share of the processors each job had and the speed probes around every
// job.
void collect_run_warnings(benchmark* object);
