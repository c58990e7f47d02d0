#pragma once
// The tables of --compare: two run records side by side, each value of the baseline beside
// the new one with the ratio new / baseline. Aligned plain text, like the fleet's table.

#include "benchmark/run_record.h"

#include <string>

// "Single core, Optimized": a job's type and build variant, as the tables label it.
std::string job_label(const job_record& job);

// The job of the same type and build variant among the record's shown (median) jobs; null
// when it has none.
const job_record* matching_job(const run_record& record, const job_record& like);

// The score table (every job present in both records, then the overall result and the
// optimized score), a note when a ratio is marked, then each shared job's 24 kernel rates.
// Where both records hold repeated runs, a ratio whose difference lies within the combined
// standard deviation of both runs is marked " ~" as not significant.
std::string comparison_tables(const run_record& baseline, const run_record& current);
