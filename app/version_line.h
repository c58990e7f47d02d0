#pragma once

#include "benchmark/engine.h"

#include <string>

// The line --version prints, without its line end: program, version, compiler and the own
// flags of both kernel instances, the optimized ones "with profile feedback" when they were
// built with it.
std::string version_line(const benchmark_info& info, const benchmark_build& build);
