#pragma once
// --compare: two results files side by side, with no run.

#include "records/exit_status.h"

#include <cstdio>

// Prints to out the differences that make the comparison doubtful, then aligned tables of
// the scores of every job present in both files with the ratio new / baseline, the overall
// result and the optimized score, and the 24 kernel rates of each such job with their ratios.
// Where both files hold repeated runs, a ratio whose difference lies within the combined
// standard deviation of both runs is marked as not significant. Returns the exit status:
// 0, or 2 after one line on err naming the file that cannot be read and what is wrong.
exit_status compare_results_files(const char* baseline_file, const char* new_file, std::FILE* out,
                                  std::FILE* err);
