#pragma once
// The files one run writes must be different files: otherwise the last one written silently
// takes the place of another.

#include "app/options.h"

// Before anything runs: true when the reports, their lock file and the results file of these
// parameters are all different directory entries (see platform::same_directory_entry; on
// Windows names that differ only in case are one file). Otherwise false after one error line
// on standard error naming both outputs.
bool outputs_are_distinct(const benchmark_params& params);
