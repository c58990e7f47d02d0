/*
 * Turns the entries of a fleet and the report settings into one summary. The verdicts are judged
 * first; standings, medians, reference scores and kernel spreads are then worked out from the
 * files that count. A standing refers to its verdict by index and to its entry by pointer, so the
 * list of verdicts must keep its order and the entries must outlive the summary. Machines are
 * sorted before architectures are listed, since that order sets theirs. The lookups at the end
 * return pointers into the summary.
 */
#include "fleet/fleet_statistics.h"

#include "fleet/robust_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The quantile at fraction p of sorted values, interpolating between neighbours.
double quantile(const std::vector<double>& sorted, double p) {
    // The values must not be empty, or size() - 1 wraps around to a huge number. For 10, 20, 30,
    // 40 and p = 0.25 the position is 0.75, so the result lies three quarters of the way from 10
    // to 20, at 17.5.
    const double position = p * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

// The job the kernel chart shows: the single-core optimized job, which every mode but Manual
// runs and which compares machines of any core count, else the most usual other job.
std::pair<std::string, std::string> kernel_job_of(const std::vector<const fleet_entry*>& entries) {
    // Tried in this order over the whole fleet: one machine with the first pair is enough to
    // choose it, even if others ran a later pair more often.
    const std::pair<std::string, std::string> preferred[] = {{"Single core", "Optimized"},
                                                             {"Single core", "Non optimized"},
                                                             {"Manual", "Non optimized"}};
    for (const auto& key : preferred) {
        for (const fleet_entry* entry : entries) {
            for (const fleet_job& job : entry->jobs) {
                if (job.type == key.first && job.build_variant == key.second) {
                    return key;
                }
            }
        }
    }
    for (const fleet_entry* entry : entries) {
        if (!entry->jobs.empty()) {
            return {entry->jobs.front().type, entry->jobs.front().build_variant};
        }
    }
    return {};
}

// The first job that matches both type and variant, or null. The pointer refers into entry.jobs,
// so it holds only while that vector is left unchanged.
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
        // NaN marks figures that do not exist; the 0.0 defaults could be read as measured rates.
        spread.lower_whisker = spread.lower_quartile = spread.median = NaN;
        spread.upper_quartile = spread.upper_whisker = NaN;
        return spread;
    }
    // Three steps rely on this order: quantile needs sorted values, the whiskers are the first and
    // last ordinary rate met, and the outliers come out lowest first.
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
        // Set once, by the lowest rate that is no outlier; NaN stands for not yet found. The upper
        // whisker is overwritten each time and so ends at the highest such rate.
        if (std::isnan(spread.lower_whisker)) {
            spread.lower_whisker = rate;
        }
        spread.upper_whisker = rate;
    }
    // With a quarter of the machines or more outside, the whiskers still reach the box.
    spread.lower_whisker = std::isnan(spread.lower_whisker)
                               ? spread.lower_quartile
                               : std::min(spread.lower_whisker, spread.lower_quartile);
    // The box can reach beyond the ordinary rates. With 10, 11, 12 and 30 the upper quartile is 12
    // + 18 * 0.25 = 16.5; if 30 is an outlier, the highest ordinary rate is 12 and the whisker is
    // raised to 16.5.
    spread.upper_whisker = std::isnan(spread.upper_whisker)
                               ? spread.upper_quartile
                               : std::max(spread.upper_whisker, spread.upper_quartile);
    return spread;
}

// The machine order the settings ask for, by the ratio to each machine's own reference; ties
// in label, time and file order, so that the page does not depend on the order the files were
// found in. Worst first puts the machines that fail first, then each group of machines (in
// the order of the groups), a machine without a ratio before those with one.
bool comes_before(const machine_standing& a, const machine_standing& b,
                  const fleet_summary& summary) {
    const fleet_settings& settings = summary.settings;
    const double x = measured_ratio(a, settings.measure);
    const double y = measured_ratio(b, settings.measure);
    // NaN must be sorted out before comparing: x != y is true for NaN while x < y and y < x are
    // both false, which would break the strict order that the sort requires.
    const bool x_known = std::isfinite(x);
    const bool y_known = std::isfinite(y);
    switch (settings.order) {
    case fleet_order::worst_first:
        if (a.below != b.below) {
            return a.below;
        }
        // Groups order only the machines that pass. Failing machines are ranked together by ratio,
        // so 0.7 in the last group precedes 0.8 in the first.
        if (!a.below) {
            const std::size_t group_a = verdict_of(summary, a).group;
            const std::size_t group_b = verdict_of(summary, b).group;
            if (group_a != group_b) {
                return group_a < group_b;
            }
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
        // The strict comparison keeps the earlier, lower value on a tie: 32, 64, 64, 128, 128 has
        // runs of 1, 2 and 2, and gives 64.
        if (j - i > most) {
            most = j - i;
            usual = values[i];
        }
        i = j;
    }
    return usual;
}

} // namespace

double measured_ratio(const machine_standing& machine, fleet_measure measure) {
    switch (measure) {
    case fleet_measure::optimized:
        return machine.optimized_ratio;
    case fleet_measure::manual:
        return machine.manual_ratio;
    case fleet_measure::overall:
        break;
    }
    return machine.overall_ratio;
}

const machine_verdict& verdict_of(const fleet_summary& summary, const machine_standing& machine) {
    // The index must come from this same summary; at() throws std::out_of_range if it lies past
    // the end.
    return summary.verdicts.machines.at(machine.verdict);
}

fleet_summary summarize_fleet(const std::vector<fleet_entry>& entries,
                              const fleet_settings& settings,
                              const std::vector<unusable_file>& unusable,
                              const std::vector<fleet_entry>& previous) {
    fleet_summary summary;
    verdict_rules rules;
    rules.measure = settings.measure;
    rules.fail_below = settings.fail_below;
    rules.fail_below_previous = settings.fail_below_previous;
    rules.fail_below_history = settings.fail_below_history;
    rules.grouping = settings.grouping;
    rules.baseline = settings.baseline;
    rules.reference = settings.reference;
    rules.previous_given = settings.previous_given;
    summary.verdicts = judge_fleet(entries, unusable, previous, rules);
    summary.settings = settings;
    // The verdicts may go by another measure than the one asked for. The sort and the wording must
    // follow it, so this overrides the settings just copied.
    summary.settings.measure = summary.verdicts.measure;

    // The machines that count: one file per machine.
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < summary.verdicts.machines.size(); ++i) {
        const machine_verdict& verdict = summary.verdicts.machines[i];
        // A verdict without an entry has no scores to pool, and a superseded file would count its
        // machine twice.
        if (verdict.entry != nullptr && verdict.verdict != verdict_kind::superseded) {
            counted.push_back(i);
        }
    }
    std::vector<double> overall, optimized;
    for (std::size_t index : counted) {
        const fleet_entry& entry = *summary.verdicts.machines[index].entry;
        overall.push_back(entry.overall.value);
        optimized.push_back(entry.optimized.value);
    }
    summary.median_overall = finite_median(overall);
    summary.median_optimized = finite_median(optimized);
    // With one group, its own reference stands for the fleet. With several, the baseline's scores
    // are shown if at least one group is judged by it, and otherwise the fleet medians.
    if (summary.verdicts.groups.size() == 1) {
        summary.reference_overall = summary.verdicts.groups[0].reference_overall;
        summary.reference_optimized = summary.verdicts.groups[0].reference_optimized;
    } else if (settings.baseline != nullptr &&
               std::any_of(summary.verdicts.groups.begin(), summary.verdicts.groups.end(),
                           [](const fleet_group& group) {
                               return group.reference == reference_kind::baseline;
                           })) {
        summary.reference_overall = settings.baseline->overall.value;
        summary.reference_optimized = settings.baseline->optimized.value;
    } else {
        summary.reference_overall = summary.median_overall;
        summary.reference_optimized = summary.median_optimized;
    }
    std::vector<const fleet_entry*> kernel_candidates;
    for (std::size_t index : counted) {
        kernel_candidates.push_back(summary.verdicts.machines[index].entry);
    }
    std::tie(summary.kernel_job_type, summary.kernel_job_variant) =
        kernel_job_of(kernel_candidates);

    for (std::size_t index : counted) {
        const machine_verdict& verdict = summary.verdicts.machines[index];
        const fleet_entry& entry = *verdict.entry;
        // The divisor is the reference of the machine's own group, not the fleet-wide figure
        // above. A score of 90 in a group with reference 100 gives 0.9, whatever the other groups
        // reach.
        const fleet_group& group = summary.verdicts.groups.at(verdict.group);
        machine_standing machine;
        machine.entry = &entry;
        machine.verdict = index;
        machine.overall_ratio = ratio_of(entry.overall.value, group.reference_overall);
        machine.optimized_ratio = ratio_of(entry.optimized.value, group.reference_optimized);
        machine.manual_ratio = ratio_of(entry.manual.value, group.reference_manual);
        machine.below = verdict.fails;
        machine.outlier = verdict.outlier;
        machine.not_comparable = verdict.verdict == verdict_kind::not_comparable;
        machine.slow = verdict.slow;
        machine.kernel_job = job_of(entry, summary.kernel_job_type, summary.kernel_job_variant);
        summary.machines.push_back(machine);
    }
    // The comparison reads the settings and verdicts through summary, so both must be filled by
    // now. It must not look into summary.machines, whose elements are being moved during the sort.
    std::stable_sort(summary.machines.begin(), summary.machines.end(),
                     [&](const machine_standing& a, const machine_standing& b) {
                         return comes_before(a, b, summary);
                     });
    // 20 machines are still drawn one by one; 21 switch to the distribution.
    summary.distribution_view = summary.machines.size() > MOST_MACHINES_DRAWN_ONE_BY_ONE;
    for (const machine_standing& machine : summary.machines) {
        const std::string& name = machine.entry->settings.architecture;
        // The same placeholder is used when members are gathered below; if the two differed,
        // machines without an architecture would fall out of their group.
        const std::string architecture = name.empty() ? "unknown architecture" : name;
        if (std::none_of(summary.architectures.begin(), summary.architectures.end(),
                         [&](const architecture_figures& figures) {
                             return figures.architecture == architecture;
                         })) {
            summary.architectures.push_back({});
            summary.architectures.back().architecture = architecture;
        }
    }
    for (architecture_figures& figures : summary.architectures) {
        std::vector<machine_standing> members;
        std::vector<double> overall_of, optimized_of;
        for (const machine_standing& machine : summary.machines) {
            const std::string& name = machine.entry->settings.architecture;
            if ((name.empty() ? "unknown architecture" : name) == figures.architecture) {
                members.push_back(machine);
                overall_of.push_back(machine.entry->overall.value);
                optimized_of.push_back(machine.entry->optimized.value);
            }
        }
        figures.machines = members.size();
        figures.median_overall = finite_median(overall_of);
        figures.median_optimized = finite_median(optimized_of);
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            figures.kernels[k] = spread_of_kernel(members, k);
        }
    }
    const bool mixed = summary.architectures.size() > 1;
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        // A mixed fleet gets default spreads with count 0 here, and append_kernels reads the ones
        // of each architecture instead.
        summary.kernels[k] = mixed ? kernel_spread{} : spread_of_kernel(summary.machines, k);
    }
    if (mixed) {
        // A median of two architectures' scores describes no machine.
        const bool median_reference = summary.reference_overall == summary.median_overall &&
                                      summary.reference_optimized == summary.median_optimized &&
                                      summary.verdicts.groups.size() > 1;
        // The test above has to run first, since it compares the reference with the medians that
        // are wiped here. With several groups, a reference that equals the medians goes with them;
        // one that differs, such as a baseline's, stays.
        summary.median_overall = summary.median_optimized = NaN;
        if (median_reference) {
            summary.reference_overall = summary.reference_optimized = NaN;
        }
    }
    summary.usual_threads = usual_value(entries, &fleet_entry::threads);
    summary.usual_logical_processors = usual_value(entries, &fleet_entry::logical_processors);
    return summary;
}

// The pointers refer into summary.machines and hold as long as the summary lives and that vector
// is not changed; the same goes for the two lookups below.
std::vector<const machine_standing*> outliers(const fleet_summary& summary, bool slow) {
    std::vector<const machine_standing*> found;
    for (const machine_standing& machine : summary.machines) {
        if (machine.outlier && machine.slow == slow) {
            found.push_back(&machine);
        }
    }
    const fleet_measure measure = summary.settings.measure;
    // Sorted by score rather than ratio. The list arrives in report order, so with equal scores
    // the stable sort keeps that order.
    std::stable_sort(found.begin(), found.end(), [&](const auto* a, const auto* b) {
        const double x = measured_score(*a->entry, measure).value;
        const double y = measured_score(*b->entry, measure).value;
        return slow ? x < y : x > y;
    });
    return found;
}

std::vector<const machine_standing*> machines_with_verdict(const fleet_summary& summary,
                                                           verdict_kind verdict) {
    std::vector<const machine_standing*> found;
    for (const machine_standing& machine : summary.machines) {
        // A machine has one verdict, so the lists for two different verdicts share no machine and
        // their counts may be added.
        if (verdict_of(summary, machine).verdict == verdict) {
            found.push_back(&machine);
        }
    }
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
