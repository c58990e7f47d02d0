#pragma once
// What the fleet report decides about every machine: one results file per machine (the newest
// counts, the others are superseded), one reference per kind of machine (a processor model
// or a Slurm partition), results compared only with results of the same settings, and each
// machine against its own earlier result. The page, the text table, the command's exit status
// and the verdict file all read these verdicts.

#include "fleet/fleet_entry.h"
#include "fleet/fleet_history.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Which score the ratios and the order go by.
enum class fleet_measure {
    overall,   // the overall result
    optimized, // the optimized score
    manual,    // the Manual job's score: for a fleet of Manual runs only, which have no other
};

// The kinds of machine that get a reference of their own. Machines of different architectures
// never share one: in a fleet of more than one, each group is also one architecture's.
enum class fleet_grouping {
    model,     // the processor's brand string
    partition, // the Slurm partition
    none,      // one reference for the whole fleet (for each architecture)
};

enum class verdict_kind {
    pass,
    below,          // its ratio to its reference is below --fail-below, or it has none
    below_previous, // its ratio to its own earlier result is below --fail-below-previous
    not_comparable, // its settings differ from its reference's (or its earlier result's)
    superseded,     // a newer file of the same machine counts
    unusable,       // the file cannot be read
    no_previous,    // --previous holds no earlier result of this machine
    fleet_shift,    // below its earlier result as most of its group is: a change of the fleet
    too_small,      // with --fail-below, its group has fewer than 3 comparable machines and no
                    // baseline or reference entry: its median is no reference
    below_history,  // its ratio to its usual score is below --fail-below-history
    short_history,  // --fail-below-history, but too few comparable earlier results to judge
};
constexpr int VERDICT_KIND_COUNT = 11;
// "pass", "below", "below-previous", "not-comparable", "superseded", "unusable", "no-previous",
// "fleet-shift", "too-small", "below-history", "short-history".
const char* verdict_name(verdict_kind kind);

// What the reference of a machine is.
enum class reference_kind {
    none,     // no reference: the machine's file is superseded or unusable
    median,   // the median of the comparable machines of its group
    baseline, // the --baseline file
    entry,    // the group's entry of the --reference file
};

// A group's median judges its machines only when it has at least this many machines.
constexpr std::size_t FEWEST_MACHINES_OF_A_MEDIAN = 3;

struct fleet_reference;

// A file that cannot be used, and why.
struct unusable_file {
    std::string file_name;
    std::string reason;
};

struct verdict_rules {
    fleet_measure measure = fleet_measure::overall; // as asked for; Manual-only fleets use manual
    double fail_below = 0.0;                        // 0: not given
    double fail_below_previous = 0.0;               // 0: not given
    fleet_grouping grouping = fleet_grouping::model;
    const fleet_entry* baseline = nullptr;      // the reference of its own group; null: medians
    const fleet_reference* reference = nullptr; // --reference: entries per group; null: none
    bool previous_given = false;     // --previous was given (perhaps with no usable file)
    double fail_below_history = 0.0; // 0: not given
};

// One reference: a group of machines of one kind, with the settings its scores were measured
// with and its reference scores.
struct fleet_group {
    std::string name;       // the processor model, the partition, "no partition" or "all"
    std::string plain_name; // the name without the architecture a mixed fleet adds to it
    reference_kind reference = reference_kind::median;
    double fail_below = 0.0;        // --fail-below, or 1 - the tolerance of its reference entry
    comparable_settings settings;   // the baseline's, or the ones most of the group ran
    std::size_t comparable = 0;     // machines whose settings are these
    std::size_t machines = 0;       // every machine of the group
    double reference_overall = 0.0; // the baseline's, or the comparable machines' median
    double reference_optimized = 0.0;
    double reference_manual = 0.0;
    double median_overall = 0.0; // of the comparable machines, whatever the reference
    double median_optimized = 0.0;
    double median_manual = 0.0;
};

struct previous_standing {
    const fleet_entry* entry = nullptr; // the machine's newest earlier result
    double score = 0.0;                 // its measured score
    double ratio = 0.0;                 // this score over it; NaN when not comparable or none
    std::vector<settings_difference> differences; // from this run's settings
};

struct machine_verdict {
    const fleet_entry* entry = nullptr; // null for an unusable file
    std::string label;                  // the entry's label; the file name for an unusable file
    std::string file_name;
    std::size_t group = 0; // index into fleet_verdicts::groups; unused without one
    reference_kind reference = reference_kind::none;
    double score = 0.0; // the measured score; NaN when there is none
    double reference_score = 0.0;
    double ratio = 0.0;        // score / reference_score; NaN when either has no positive value
    bool outlier = false;      // far from its group's median, among the comparable machines
    bool slow = false;         // an outlier below its group's median (a fast one otherwise)
    double group_median = 0.0; // of the measured scores of its group's comparable machines
    std::vector<settings_difference> differences; // from its group's settings
    std::optional<previous_standing> previous;
    std::optional<machine_history> history; // with one earlier result or more
    const fleet_entry* superseded_by = nullptr;
    verdict_kind verdict = verdict_kind::pass;
    bool fails = false;               // makes the command fail
    std::vector<std::string> reasons; // in words, texts from files as they are
};

// Most comparable machines of a group below --fail-below-previous against their own earlier
// results together (fleet/fleet_shift.h): a change of the fleet, not of a node.
struct fleet_shift {
    std::size_t group = 0;     // index into fleet_verdicts::groups
    std::size_t compared = 0;  // machines of the group compared with an earlier result
    std::size_t moved = 0;     // those below --fail-below-previous
    double median_ratio = 0.0; // of the compared machines' ratios to their earlier results
    double lowest = 0.0;       // of the moved machines' ratios
    double highest = 0.0;
};

struct fleet_verdicts {
    fleet_measure measure = fleet_measure::overall; // the one the ratios went by
    std::vector<fleet_group> groups;
    // Every file: the machines that count in file order, then the superseded and unusable.
    std::vector<machine_verdict> machines;
    std::size_t counts[VERDICT_KIND_COUNT] = {};
    bool failed = false; // some machine fails
    // The earlier results of --previous without a score of the measure (0 or none), which
    // no machine is compared with.
    std::vector<unusable_file> previous_left_out;
    std::vector<fleet_shift> shifts; // in group order
};

// The machine a file comes from: its --label, else its Slurm node (one name for both), else
// its host; empty when the file names none (it is then a machine of its own).
std::string machine_identity(const fleet_entry& entry);

// The warnings of a run by their recorded kind, in order of first appearance, e.g.
// "contention x6, short time"; empty without warnings.
std::string warning_kinds(const fleet_entry& entry);

// The measured score of an entry.
const fleet_score& measured_score(const fleet_entry& entry, fleet_measure measure);

// Judges the entries (every usable file), with the unusable files listed as such; previous
// holds the earlier results --previous named.
fleet_verdicts judge_fleet(const std::vector<fleet_entry>& entries,
                           const std::vector<unusable_file>& unusable,
                           const std::vector<fleet_entry>& previous, const verdict_rules& rules);
