#pragma once

#include "app/options.h"
#include "benchmark/engine.h"

#include <cstdio>

// Prints the parameters of the run: report name, CPU, core count, time per kernel, mode.
void print_parameter_echo(std::FILE* out, const benchmark_params& params,
                          const benchmark_info& info);
