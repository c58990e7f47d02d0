#include "fleet/fleet_wording.h"

#include "fleet/svg_chart.h"

#include <cstdio>
#include <utility>
#include <vector>

const char* measure_name(fleet_measure measure) {
    switch (measure) {
    case fleet_measure::optimized:
        return "optimized score";
    case fleet_measure::manual:
        return "Manual score";
    case fleet_measure::overall:
        break;
    }
    return "overall result";
}

std::string reference_name(const fleet_summary& summary) {
    const fleet_entry* baseline = summary.settings.baseline;
    if (baseline == nullptr) {
        return "the fleet median";
    }
    return "the baseline " + baseline->label + " (" + baseline->file_name + ")";
}

std::string outlier_rule(const fleet_summary& summary) {
    char text[160];
    std::snprintf(text, sizeof text, "%s more than %g x %g x MAD from the median of %s",
                  measure_name(summary.settings.measure), OUTLIER_DEVIATIONS,
                  MAD_TO_STANDARD_DEVIATION,
                  summary.verdicts.groups.size() > 1 ? "its group's comparable machines"
                                                     : "the comparable machines");
    return text;
}

std::string short_time(const std::string& start_time) {
    // yyyy-mm-ddThh:mm:ssZ
    if (start_time.size() == 20 && start_time[10] == 'T' && start_time[19] == 'Z') {
        return start_time.substr(0, 10) + " " + start_time.substr(11, 5);
    }
    return start_time;
}

std::string kernel_job_name(const fleet_summary& summary) {
    if (summary.kernel_job_type.empty()) {
        return "";
    }
    return summary.kernel_job_type + ", " + summary.kernel_job_variant;
}

std::string outlier_names(const kernel_spread& spread) {
    std::string text;
    for (std::size_t i = 0; i < spread.outliers.size() && i < MOST_OUTLIERS_NAMED; ++i) {
        text += (i > 0 ? ", " : "") + spread.outliers[i].first->label + " " +
                value_text(spread.outliers[i].second);
    }
    if (spread.outliers.size() > MOST_OUTLIERS_NAMED) {
        text += " and " + std::to_string(spread.outliers.size() - MOST_OUTLIERS_NAMED) + " more";
    }
    return text;
}
