#pragma once
// The words that the fleet page and its text twin share: names of the measures, the
// reference, the rules, and the short forms of times and warnings.

#include "fleet/fleet_statistics.h"

#include <string>

// "overall result" or "optimized score".
const char* measure_name(fleet_measure measure);

// "the fleet median" or "the baseline <label> (<file>)"; texts as they are, not yet made safe.
std::string reference_name(const fleet_summary& summary);

// The outlier rule in words, e.g. "overall result more than 3 x 1.4826 x MAD from the median
// of the comparable machines".
std::string outlier_rule(const fleet_summary& summary);

// "2026-12-17T08:32:25Z" as "2026-12-17 08:32"; any other text as it is.
std::string short_time(const std::string& start_time);

// The outliers of a kernel as "label rate, label rate", at most MOST_OUTLIERS_NAMED of them
// and then "and n more"; texts as they are, not yet made safe.
constexpr std::size_t MOST_OUTLIERS_NAMED = 10;
std::string outlier_names(const kernel_spread& spread);

// "Single core, Optimized"; empty when the fleet has no job.
std::string kernel_job_name(const fleet_summary& summary);
