/*
 * Looks in each group for machines that fell together against their own earlier results, records
 * such a shift and rewrites the verdicts of those that merely moved along. It works in place on
 * verdicts already judged, so it has to run after the judging that sets references, earlier ratios
 * and reasons. A recorded shift can then be put into one line of text.
 */
#include "fleet/fleet_shift.h"

#include "fleet/robust_statistics.h"
#include "report/printing_rules.h"

#include <algorithm>
#include <cmath>

namespace {

// The machine's ratio to its earlier result when it was compared with one: its settings are
// its group's and its earlier run's.
double previous_ratio(const machine_verdict& machine) {
    // NaN stands for "not compared" and keeps the machine out of both counts below.
    if (machine.entry == nullptr || machine.reference == reference_kind::none ||
        !machine.differences.empty() || !machine.previous ||
        !machine.previous->differences.empty()) {
        return NAN;
    }
    return machine.previous->ratio;
}

// Recognizes a reason by its wording, such as "ratio 0.61 to its earlier result, below 0.9". If
// that wording changes, the old reason stays beside the new one.
bool is_below_reason(const std::string& reason) {
    return reason.rfind("ratio ", 0) == 0 &&
           reason.find(" to its earlier result, below ") != std::string::npos;
}

} // namespace

void find_fleet_shifts(fleet_verdicts& verdicts, const verdict_rules& rules) {
    const double threshold = rules.fail_below_previous;
    // Written as a negation so that a NaN threshold also ends here.
    if (!(threshold > 0.0)) {
        return;
    }
    for (std::size_t group = 0; group < verdicts.groups.size(); ++group) {
        std::vector<machine_verdict*> moved;
        std::vector<double> ratios;
        for (machine_verdict& machine : verdicts.machines) {
            const double ratio = previous_ratio(machine);
            if (machine.group != group || !std::isfinite(ratio)) {
                continue;
            }
            ratios.push_back(ratio);
            if (ratio < threshold) {
                moved.push_back(&machine);
            }
        }
        // More than half must have moved: 2 of 3 is a shift, 2 of 4 is not. Past this test moved
        // cannot be empty, which front() below relies on.
        if (ratios.size() < FEWEST_MACHINES_OF_A_SHIFT || 2 * moved.size() <= ratios.size()) {
            continue;
        }
        fleet_shift shift;
        shift.group = group;
        shift.compared = ratios.size();
        shift.moved = moved.size();
        // Taken over all compared machines, while lowest and highest cover just the moved ones.
        // With more than half below the threshold, the median is below it too.
        shift.median_ratio = finite_median(ratios);
        shift.lowest = shift.highest = previous_ratio(*moved.front());
        for (machine_verdict* machine : moved) {
            shift.lowest = std::min(shift.lowest, previous_ratio(*machine));
            shift.highest = std::max(shift.highest, previous_ratio(*machine));
        }
        verdicts.shifts.push_back(shift);

        const std::string group_words = "most of its group moved with it (" +
                                        std::to_string(shift.moved) + " of " +
                                        std::to_string(shift.compared) + ", median ratio " +
                                        ratio_text(shift.median_ratio) + ")";
        for (machine_verdict* machine : moved) {
            if (machine->verdict != verdict_kind::below_previous) {
                continue; // a stronger verdict (below its reference) stands
            }
            // Against the group's move, the machine is judged by the same threshold: one that
            // fell further than its group did is still below its own past.
            const double relative = previous_ratio(*machine) / shift.median_ratio;
            // With threshold 0.9 and group median 0.64, a machine at 0.50 has 0.50 / 0.64 = 0.78
            // and keeps below_previous; one at 0.60 has 0.94 and becomes fleet_shift.
            if (relative < threshold) {
                machine->reasons.push_back("also below its group's shift: " + group_words +
                                           ", this machine " + ratio_text(relative) + " of it");
                continue;
            }
            auto& reasons = machine->reasons;
            // Reasons of other kinds stay, behind the new one.
            reasons.erase(std::remove_if(reasons.begin(), reasons.end(), is_below_reason),
                          reasons.end());
            reasons.insert(reasons.begin(),
                           "ratio " + ratio_text(previous_ratio(*machine)) +
                               " to its earlier result, but " + group_words +
                               ": a change of the fleet, not of this node; not drained for it");
            machine->verdict = verdict_kind::fleet_shift;
            machine->fails = true;
        }
    }
}

std::string fleet_shift_line(const fleet_verdicts& verdicts, const fleet_shift& shift) {
    const std::string range = ratio_text(shift.lowest) + "-" + ratio_text(shift.highest);
    // shift.group is an index, so the shift must come from these same verdicts; at() throws when
    // it is out of range.
    return "Fleet shift in " + verdicts.groups.at(shift.group).name + ": " +
           std::to_string(shift.moved) + " of " + std::to_string(shift.compared) +
           " machines moved together against their earlier results, median ratio " +
           ratio_text(shift.median_ratio) + " (" + range +
           "): a change of the fleet (firmware, microcode, kernel?), not of a node; none is "
           "drained for it.";
}
