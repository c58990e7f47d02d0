#include "fleet/fleet_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

double ratio_of(double value, double reference) {
    return positive(value) && positive(reference) ? value / reference : NaN;
}

// The quantile at fraction p of sorted values, interpolating between neighbours.
double quantile(const std::vector<double>& sorted, double p) {
    const double position = p * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

double median_absolute_deviation(const std::vector<double>& values, double median) {
    std::vector<double> deviations;
    deviations.reserve(values.size());
    for (double value : values) {
        deviations.push_back(std::fabs(value - median));
    }
    return finite_median(std::move(deviations));
}

std::vector<double> measured_values(const std::vector<fleet_entry>& entries,
                                    fleet_measure measure) {
    std::vector<double> values;
    for (const fleet_entry& entry : entries) {
        values.push_back(measured_score(entry, measure).value);
    }
    return values;
}

// The job the kernel chart shows: the single-core optimized job, which every mode but Manual
// runs and which compares machines of any core count, else the most usual other job.
std::pair<std::string, std::string> kernel_job_of(const std::vector<fleet_entry>& entries) {
    const std::pair<std::string, std::string> preferred[] = {{"Single core", "Optimized"},
                                                             {"Single core", "Non optimized"},
                                                             {"Manual", "Non optimized"}};
    for (const auto& key : preferred) {
        for (const fleet_entry& entry : entries) {
            for (const fleet_job& job : entry.jobs) {
                if (job.type == key.first && job.build_variant == key.second) {
                    return key;
                }
            }
        }
    }
    for (const fleet_entry& entry : entries) {
        if (!entry.jobs.empty()) {
            return {entry.jobs.front().type, entry.jobs.front().build_variant};
        }
    }
    return {};
}

const fleet_job* job_of(const fleet_entry& entry, const std::string& type,
                        const std::string& variant) {
    for (const fleet_job& job : entry.jobs) {
        if (job.type == type && job.build_variant == variant) {
            return &job;
        }
    }
    return nullptr;
}

kernel_spread spread_of_kernel(const std::vector<machine_standing>& machines, int kernel) {
    std::vector<std::pair<double, const fleet_entry*>> rates;
    for (const machine_standing& machine : machines) {
        if (machine.kernel_job != nullptr && positive(machine.kernel_job->rates[kernel])) {
            rates.emplace_back(machine.kernel_job->rates[kernel], machine.entry);
        }
    }
    kernel_spread spread;
    spread.count = rates.size();
    if (rates.empty()) {
        spread.lower_whisker = spread.lower_quartile = spread.median = NaN;
        spread.upper_quartile = spread.upper_whisker = NaN;
        return spread;
    }
    std::stable_sort(rates.begin(), rates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> sorted;
    for (const auto& rate : rates) {
        sorted.push_back(rate.first);
    }
    spread.lower_quartile = quantile(sorted, 0.25);
    spread.median = quantile(sorted, 0.5);
    spread.upper_quartile = quantile(sorted, 0.75);
    const double deviation = median_absolute_deviation(sorted, spread.median);
    spread.lower_whisker = NaN;
    for (const auto& [rate, entry] : rates) {
        if (is_outlier(rate, spread.median, deviation)) {
            spread.outliers.emplace_back(entry, rate);
            continue;
        }
        if (std::isnan(spread.lower_whisker)) {
            spread.lower_whisker = rate;
        }
        spread.upper_whisker = rate;
    }
    // With a quarter of the machines or more outside, the whiskers still reach the box.
    spread.lower_whisker = std::isnan(spread.lower_whisker)
                               ? spread.lower_quartile
                               : std::min(spread.lower_whisker, spread.lower_quartile);
    spread.upper_whisker = std::isnan(spread.upper_whisker)
                               ? spread.upper_quartile
                               : std::max(spread.upper_whisker, spread.upper_quartile);
    return spread;
}

// The machine order the settings ask for; ties in label, time and file order, so that the
// page does not depend on the order the files were found in. Worst first puts the machines
// that fail validation first and a machine without a score before those with one.
bool comes_before(const machine_standing& a, const machine_standing& b,
                  const fleet_settings& settings) {
    const double x = measured_score(*a.entry, settings.measure).value;
    const double y = measured_score(*b.entry, settings.measure).value;
    const bool x_known = std::isfinite(x);
    const bool y_known = std::isfinite(y);
    switch (settings.order) {
    case fleet_order::worst_first:
        if (a.below != b.below) {
            return a.below;
        }
        if (x_known != y_known) {
            return !x_known;
        }
        if (x_known && x != y) {
            return x < y;
        }
        break;
    case fleet_order::best_first:
        if (x_known != y_known) {
            return x_known;
        }
        if (x_known && x != y) {
            return x > y;
        }
        break;
    case fleet_order::name:
        break;
    }
    if (a.entry->label != b.entry->label) {
        return a.entry->label < b.entry->label;
    }
    if (a.entry->start_time != b.entry->start_time) {
        return a.entry->start_time < b.entry->start_time;
    }
    return a.entry->file_name < b.entry->file_name;
}

// The value most machines have (the lowest of equally usual ones); 0 when none is above 0.
int usual_value(const std::vector<fleet_entry>& entries, int fleet_entry::*member) {
    std::vector<int> values;
    for (const fleet_entry& entry : entries) {
        if (entry.*member > 0) {
            values.push_back(entry.*member);
        }
    }
    std::sort(values.begin(), values.end());
    int usual = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i]) {
            ++j;
        }
        if (j - i > most) {
            most = j - i;
            usual = values[i];
        }
        i = j;
    }
    return usual;
}

} // namespace

const fleet_score& measured_score(const fleet_entry& entry, fleet_measure measure) {
    return measure == fleet_measure::overall ? entry.overall : entry.optimized;
}

double measured_ratio(const machine_standing& machine, fleet_measure measure) {
    return measure == fleet_measure::overall ? machine.overall_ratio : machine.optimized_ratio;
}

double finite_median(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](double value) { return !std::isfinite(value); }),
                 values.end());
    if (values.empty()) {
        return NaN;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

bool is_outlier(double value, double median, double median_absolute_deviation) {
    return std::fabs(value - median) >
           OUTLIER_DEVIATIONS * MAD_TO_STANDARD_DEVIATION * median_absolute_deviation;
}

fleet_summary summarize_fleet(const std::vector<fleet_entry>& entries,
                              const fleet_settings& settings) {
    fleet_summary summary;
    summary.settings = settings;
    summary.median_overall = finite_median(measured_values(entries, fleet_measure::overall));
    summary.median_optimized = finite_median(measured_values(entries, fleet_measure::optimized));
    if (settings.baseline != nullptr) {
        summary.reference_overall = settings.baseline->overall.value;
        summary.reference_optimized = settings.baseline->optimized.value;
    } else {
        summary.reference_overall = summary.median_overall;
        summary.reference_optimized = summary.median_optimized;
    }
    std::tie(summary.kernel_job_type, summary.kernel_job_variant) = kernel_job_of(entries);

    std::vector<double> measured = measured_values(entries, settings.measure);
    const double median = finite_median(measured);
    std::vector<double> known;
    for (double value : measured) {
        if (std::isfinite(value)) {
            known.push_back(value);
        }
    }
    const double deviation = median_absolute_deviation(known, median);
    for (const fleet_entry& entry : entries) {
        machine_standing machine;
        machine.entry = &entry;
        machine.overall_ratio = ratio_of(entry.overall.value, summary.reference_overall);
        machine.optimized_ratio = ratio_of(entry.optimized.value, summary.reference_optimized);
        const double ratio = measured_ratio(machine, settings.measure);
        // A machine without a ratio cannot show that it is fast enough.
        machine.below = settings.fail_below > 0.0 && !(ratio >= settings.fail_below);
        const double value = measured_score(entry, settings.measure).value;
        machine.outlier = std::isfinite(value) && is_outlier(value, median, deviation);
        machine.slow = machine.outlier && value < median;
        machine.kernel_job = job_of(entry, summary.kernel_job_type, summary.kernel_job_variant);
        summary.machines.push_back(machine);
    }
    std::stable_sort(summary.machines.begin(), summary.machines.end(),
                     [&](const machine_standing& a, const machine_standing& b) {
                         return comes_before(a, b, settings);
                     });
    summary.distribution_view = entries.size() > MOST_MACHINES_DRAWN_ONE_BY_ONE;
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        summary.kernels[k] = spread_of_kernel(summary.machines, k);
    }
    summary.usual_threads = usual_value(entries, &fleet_entry::threads);
    summary.usual_logical_processors = usual_value(entries, &fleet_entry::logical_processors);
    return summary;
}

std::vector<const machine_standing*> outliers(const fleet_summary& summary, bool slow) {
    std::vector<const machine_standing*> found;
    for (const machine_standing& machine : summary.machines) {
        if (machine.outlier && machine.slow == slow) {
            found.push_back(&machine);
        }
    }
    const fleet_measure measure = summary.settings.measure;
    std::stable_sort(found.begin(), found.end(), [&](const auto* a, const auto* b) {
        const double x = measured_score(*a->entry, measure).value;
        const double y = measured_score(*b->entry, measure).value;
        return slow ? x < y : x > y;
    });
    return found;
}

std::vector<const machine_standing*> machines_below(const fleet_summary& summary) {
    std::vector<const machine_standing*> below;
    for (const machine_standing& machine : summary.machines) {
        if (machine.below) {
            below.push_back(&machine);
        }
    }
    return below;
}
