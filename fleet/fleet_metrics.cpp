/*
 * Writes the fleet summary as metric families: first how many files got each verdict, then per
 * machine its verdict, score and ratios, and per group any shift. The same list of machines, built
 * once, feeds every per-machine family, so their machine labels match. A figure that is not finite
 * gets no sample, while its family is still announced.
 */
#include "fleet/fleet_metrics.h"

#include "report/metrics_text.h"

#include <cmath>

namespace {

constexpr double FLOPS_PER_MFLOPS = 1e6;

// The overall measure leaves the switch and takes the return at the end, as would a value the
// switch does not name.
const char* measure_label(fleet_measure measure) {
    switch (measure) {
    case fleet_measure::optimized:
        return "optimized_score";
    case fleet_measure::manual:
        return "manual_score";
    case fleet_measure::overall:
        break;
    }
    return "overall_result";
}

// The machines whose files count, then the unusable files (named by their file): the
// superseded files are older results of machines already listed.
std::vector<const machine_verdict*> machines_shown(const fleet_summary& summary) {
    // The list holds pointers to verdicts, so the summary must stay unchanged while it is in use.
    // The counted machines keep the order of summary.machines; the unusable files follow.
    std::vector<const machine_verdict*> shown;
    for (const machine_standing& machine : summary.machines) {
        shown.push_back(&verdict_of(summary, machine));
    }
    for (const machine_verdict& machine : summary.verdicts.machines) {
        if (machine.verdict == verdict_kind::unusable) {
            shown.push_back(&machine);
        }
    }
    return shown;
}

// A verdict without a reference gets an empty group label and its group index is not looked up,
// for at() throws on an index out of range.
std::string group_of(const fleet_summary& summary, const machine_verdict& machine) {
    return machine.reference == reference_kind::none
               ? ""
               : summary.verdicts.groups.at(machine.group).name;
}

} // namespace

std::string fleet_metrics_text(const fleet_summary& summary) {
    const std::vector<const machine_verdict*> machines = machines_shown(summary);
    const std::string measure = measure_label(summary.verdicts.measure);
    metrics_text out;
    out.family("fleet_machines", "gauge",
               "Results files of the fleet report by their verdict (superseded and unusable "
               "files included).");
    // Runs over every kind, including those with a count of 0, so a verdict that no file got still
    // has a sample. The enum's values must run from 0 without gaps, as they index counts.
    for (int kind = 0; kind < VERDICT_KIND_COUNT; ++kind) {
        out.sample({{"verdict", verdict_name(static_cast<verdict_kind>(kind))}},
                   static_cast<double>(summary.verdicts.counts[kind]));
    }
    out.family("fleet_verdict", "gauge",
               "Each machine's verdict, as a label; the value is 1 when the verdict makes the "
               "report fail, 0 otherwise.");
    for (const machine_verdict* machine : machines) {
        out.sample({{"machine", machine->label},
                    {"verdict", verdict_name(machine->verdict)},
                    {"group", group_of(summary, *machine)}},
                   machine->fails ? 1.0 : 0.0);
    }
    out.family("fleet_score_flops", "gauge",
               "Each machine's score that the verdicts went by, in floating-point operations "
               "per second.");
    for (const machine_verdict* machine : machines) {
        // An unusable file or a missing score gives no sample here, where a NaN or a 0 could be
        // taken for a measurement.
        if (std::isfinite(machine->score)) {
            out.sample({{"machine", machine->label},
                        {"score", measure},
                        {"group", group_of(summary, *machine)}},
                       machine->score * FLOPS_PER_MFLOPS);
        }
    }
    out.family("fleet_reference_ratio", "gauge",
               "Each machine's score over its group's reference (the group's median, the "
               "baseline or its entry of the reference file).");
    for (const machine_verdict* machine : machines) {
        if (std::isfinite(machine->ratio)) {
            out.sample({{"machine", machine->label}, {"score", measure}}, machine->ratio);
        }
    }
    out.family("fleet_previous_ratio", "gauge",
               "Each machine's score over its own newest earlier result (--previous), where the "
               "two are comparable.");
    for (const machine_verdict* machine : machines) {
        // previous is tested before it is read: a machine without an earlier result has none.
        if (machine->previous && std::isfinite(machine->previous->ratio)) {
            out.sample({{"machine", machine->label}, {"score", measure}}, machine->previous->ratio);
        }
    }
    // Unlike the other families, this one is left out altogether when no group shifted.
    if (!summary.verdicts.shifts.empty()) {
        out.family("fleet_shift_ratio", "gauge",
                   "A group that moved together against its earlier results (a fleet shift): "
                   "the median of its machines' ratios to their earlier results.");
        for (const fleet_shift& shift : summary.verdicts.shifts) {
            out.sample(
                {{"group", summary.verdicts.groups.at(shift.group).name}, {"score", measure}},
                shift.median_ratio);
        }
    }
    out.family("fleet_usual_ratio", "gauge",
               "Each machine's score over its usual score, the median of its newest comparable "
               "earlier results (12 at most, 3 at least).");
    for (const machine_verdict* machine : machines) {
        // The ratio stays NaN while the history is short, so a machine with fewer than three
        // comparable earlier results has no sample here.
        if (machine->history && std::isfinite(machine->history->usual_ratio)) {
            out.sample({{"machine", machine->label}, {"score", measure}},
                       machine->history->usual_ratio);
        }
    }
    out.family("fleet_change_per_month_ratio", "gauge",
               "Each machine's change per month from its oldest comparable earlier result to "
               "this one, compounded (-0.03: 3 % lower each month).");
    for (const machine_verdict* machine : machines) {
        // This needs just one comparable earlier result, so a machine can appear here and be
        // missing from the family above.
        if (machine->history && std::isfinite(machine->history->change_per_month)) {
            out.sample({{"machine", machine->label}, {"score", measure}},
                       machine->history->change_per_month);
        }
    }
    return out.text();
}
