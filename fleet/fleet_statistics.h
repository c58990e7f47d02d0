#pragma once
// The figures a fleet report shows: every machine's ratio to the reference (a baseline file
// or the fleet median), which machines fail validation or lie far from the rest, the machines
// in report order, and the spread of every kernel's rate over the fleet.

#include "fleet/fleet_verdicts.h"
#include "fleet/robust_statistics.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Up to this many machines the kernel chart draws every machine; above it, a distribution
// per kernel.
constexpr std::size_t MOST_MACHINES_DRAWN_ONE_BY_ONE = 20;

// The order of the machines in every chart and table.
enum class fleet_order {
    worst_first, // failing machines, then the lowest measured score
    best_first,  // the highest measured score first
    name,        // by label
};

// What the command line decided about the report.
struct fleet_settings {
    fleet_measure measure = fleet_measure::overall;
    fleet_order order = fleet_order::worst_first;
    double fail_below = 0.0;               // 0: no validation
    const fleet_entry* baseline = nullptr; // the reference; null for the fleet median
    std::size_t unusable_files = 0;        // files given or found that were left out
    double fail_below_previous = 0.0;      // 0: no validation against the machine's past
    fleet_grouping grouping = fleet_grouping::model;
    bool previous_given = false; // --previous: each machine against its own earlier result
    const fleet_reference* reference = nullptr; // --reference; null without one
    double fail_below_history = 0.0;            // 0: no validation against the usual score
};

struct machine_standing {
    const fleet_entry* entry = nullptr;
    // To the reference of its group; NaN when either has no positive value.
    double overall_ratio = 0.0;
    double optimized_ratio = 0.0;
    double manual_ratio = 0.0;
    bool below = false;                    // fails validation (its verdict fails the command)
    bool outlier = false;                  // the measured score lies far from its group's median
    bool slow = false;                     // an outlier below its group's median
    bool not_comparable = false;           // its settings differ from its reference's
    std::size_t verdict = 0;               // index into fleet_summary::verdicts.machines
    const fleet_job* kernel_job = nullptr; // the job the kernel chart shows; null if none
};

// The rates of one kernel over the fleet. The box spans the quartiles of every rate; the
// whiskers reach the lowest and highest rate that is not an outlier, and at least the box.
struct kernel_spread {
    std::size_t count = 0; // machines with a finite, positive rate
    double lower_whisker = 0.0;
    double lower_quartile = 0.0;
    double median = 0.0;
    double upper_quartile = 0.0;
    double upper_whisker = 0.0;
    std::vector<std::pair<const fleet_entry*, double>> outliers; // lowest first
};

// The figures of one architecture's machines. No figure pools two architectures: their scores
// and kernel rates are not of one kind.
struct architecture_figures {
    std::string architecture; // "x86-64", "aarch64", "unknown architecture"
    std::size_t machines = 0;
    double median_overall = 0.0; // NaN without such values
    double median_optimized = 0.0;
    kernel_spread kernels[KERNEL_COUNT];
};

struct fleet_summary {
    fleet_settings settings; // with the measure the verdicts went by
    fleet_verdicts verdicts;
    std::vector<machine_standing> machines; // those that count, in the settings' order
    double median_overall = 0.0;            // NaN for a fleet without such values
    double median_optimized = 0.0;
    // The baseline's or the fleet median; with several groups, see verdicts.groups.
    double reference_overall = 0.0;
    double reference_optimized = 0.0;
    std::string kernel_job_type; // the job whose rates the kernel chart shows; empty if none
    std::string kernel_job_variant;
    bool distribution_view = false;
    kernel_spread kernels[KERNEL_COUNT]; // of a fleet of one architecture; see architectures
    // Each architecture's own, in order of first appearance in the report; with more than one,
    // the fleet medians above and the kernel spreads are NaN and empty, and these stand.
    std::vector<architecture_figures> architectures;
    // What most machines ran with (0 when no file says), against which a machine's own
    // conditions explain its score.
    int usual_threads = 0;
    int usual_logical_processors = 0;
};

// The report of the usable entries; the unusable files and the earlier results of --previous
// go into the verdicts.
fleet_summary summarize_fleet(const std::vector<fleet_entry>& entries,
                              const fleet_settings& settings,
                              const std::vector<unusable_file>& unusable = {},
                              const std::vector<fleet_entry>& previous = {});

// The verdict of a machine that counts.
const machine_verdict& verdict_of(const fleet_summary& summary, const machine_standing& machine);

// The outliers of the measured score: the slow ones (lowest first), or the fast ones
// (highest first).
std::vector<const machine_standing*> outliers(const fleet_summary& summary, bool slow);

// The machines that fail, in report order.
std::vector<const machine_standing*> machines_below(const fleet_summary& summary);

// The machines that count with this verdict, in report order: each rule's own count.
std::vector<const machine_standing*> machines_with_verdict(const fleet_summary& summary,
                                                           verdict_kind verdict);

// The machine's ratio to the reference in the measured score.
double measured_ratio(const machine_standing& machine, fleet_measure measure);
