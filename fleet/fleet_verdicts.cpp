/*
 * Judges each machine of a fleet against a reference and, where given, its own earlier results.
 * judge_fleet keeps the newest file of each machine, settles the measure, sorts the machines into
 * named groups and hands each group to judge_group, which picks the reference and then runs
 * judge_previous and settle on each member. They all work on one fleet_verdicts, in which a
 * machine refers to its group by index. Entries are pointed to, not copied, so the vectors of
 * entries and earlier results must outlive the verdicts. Shifts are looked for once all groups are
 * judged, and the counts are taken last.
 */
#include "fleet/fleet_verdicts.h"

#include "fleet/fleet_reference.h"
#include "fleet/fleet_shift.h"
#include "fleet/robust_statistics.h"
#include "fleet/start_time.h"
#include "records/warning_kinds.h"
#include "report/printing_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace {

// Stands for a score or ratio that does not exist. Ordered comparisons with it are false, and the
// threshold tests in settle are written to rely on that.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// %g drops trailing zeros, so 0.90 reads as 0.9 in the reasons.
std::string threshold_words(double threshold) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", threshold);
    return text;
}

// The text without the spaces around it: processor names often come padded.
std::string trimmed(const std::string& text) {
    // A text of blanks only gives npos here and comes back empty, which group_name then treats as
    // an unknown processor. Otherwise the length runs to the last kept character: in "  ab " first
    // is 2 and last is 3, so two characters are taken.
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos
               ? ""
               : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string group_name(const fleet_entry& entry, fleet_grouping grouping) {
    switch (grouping) {
    case fleet_grouping::model: {
        const std::string processor = trimmed(entry.processor);
        return processor.empty() ? "unknown processor" : processor;
    }
    case fleet_grouping::partition:
        return entry.partition.empty() ? "no partition" : entry.partition;
    case fleet_grouping::none:
        break;
    }
    return "all";
}

// Machines of different architectures never share a reference: in a fleet of more than one,
// every group is also one architecture's, and says which.
std::string group_name(const fleet_entry& entry, fleet_grouping grouping, bool mixed) {
    if (!mixed) {
        return group_name(entry, grouping);
    }
    // With no grouping asked for, a mixed fleet still splits into one group for each architecture,
    // as in "all (unknown architecture)" for machines that record none.
    const std::string& architecture = entry.settings.architecture;
    return group_name(entry, grouping) + " (" +
           (architecture.empty() ? "unknown architecture" : architecture) + ")";
}

// Comparing each with the first is enough to find any difference. On an empty list the lambda
// never runs, so front() is not called.
bool mixed_architectures(const std::vector<const fleet_entry*>& entries) {
    return std::any_of(entries.begin(), entries.end(), [&](const fleet_entry* entry) {
        return entry->settings.architecture != entries.front()->settings.architecture;
    });
}

// Whether a started after b, by the times the start times stand for (the reader takes no file
// without one); an entry without a start time is older than any with one, and among equal
// times the later file name counts.
bool newer(const fleet_entry& a, const fleet_entry& b) {
    const std::optional<std::int64_t> a_time = start_time_seconds(a.start_time);
    const std::optional<std::int64_t> b_time = start_time_seconds(b.start_time);
    // An empty optional compares as less than any value, so these two lines also cover a missing
    // start time.
    if (a_time != b_time) {
        return a_time > b_time;
    }
    // The tie break makes the winner independent of the order in which the files were read: of
    // a.json and b.json with equal times, b.json counts.
    return a.file_name > b.file_name;
}

const char* measure_words(fleet_measure measure) {
    return measure == fleet_measure::overall     ? "overall result"
           : measure == fleet_measure::optimized ? "optimized score"
                                                 : "Manual score";
}

// The settings as one text, equal for equal settings and different for different ones.
std::string settings_key(const comparable_settings& settings) {
    // A field added to comparable_settings has to be added here as well, or usual_settings would
    // count two different settings as one kind.
    std::string key;
    // The length in front keeps neighbouring fields apart: "ab" and "c" give 2:ab1:c, while "a"
    // and "bc" give 1:a2:bc. Merely joined, both would be abc.
    const auto add = [&key](const std::string& text) {
        key += std::to_string(text.size()) + ':' + text;
    };
    add(settings.architecture);
    add(settings.version);
    add(settings.compiler);
    for (const std::string& flags : settings.kernel_flags) {
        add(flags);
    }
    add(settings.optimized_isa);
    add(settings.profile_feedback ? "1" : "0");
    add(std::to_string(static_cast<int>(settings.execution_mode)));
    char time[32];
    std::snprintf(time, sizeof time, "%a", settings.time_per_kernel); // exact, unlike %g
    add(time);
    add(std::to_string(settings.thread_count));
    add(settings.job_threads);
    add(std::to_string(settings.logical_processors));
    return key;
}

// The settings most machines of the group ran; among equally many, those of the machine
// first in label and file order, so that the reference does not depend on file order.
comparable_settings usual_settings(const std::vector<const fleet_entry*>& members) {
    std::vector<const fleet_entry*> ordered = members;
    std::sort(ordered.begin(), ordered.end(), [](const fleet_entry* a, const fleet_entry* b) {
        return a->label != b->label ? a->label < b->label : a->file_name < b->file_name;
    });
    // Counted once per kind of settings: a group of ten thousand machines is counted in one
    // pass, not each machine against every other.
    std::map<std::string, std::size_t> counts;
    for (const fleet_entry* member : ordered) {
        ++counts[settings_key(member->settings)];
    }
    const comparable_settings* best = nullptr;
    std::size_t best_count = 0;
    for (const fleet_entry* candidate : ordered) {
        const std::size_t count = counts[settings_key(candidate->settings)];
        // Strictly greater, so the first in order wins a tie. With settings A, B, B, A, C in label
        // order the counts are 2, 2 and 1: the first machine sets A, and B with its equal 2 does
        // not replace it.
        if (count > best_count) {
            best = &candidate->settings;
            best_count = count;
        }
    }
    return best != nullptr ? *best : comparable_settings{};
}

// What judging a group needs, held by reference, so it must not outlive the judge_fleet call that
// builds it. It is filled by position there, so the order of the fields matters.
struct judging {
    const std::vector<fleet_entry>& entries;
    const std::vector<const fleet_entry*>& previous; // those with a score to compare with
    const verdict_rules& rules;
    fleet_verdicts& verdicts;
    bool mixed = false;           // of more than one architecture
    const history_index& history; // the earlier results of every machine

    // Its earlier results in --previous (same identity, started before), and the newest of
    // them as its earlier result.
    void judge_previous(machine_verdict& machine) const {
        machine_history found =
            history_of(*machine.entry, machine.score, history, verdicts.measure);
        // History and previous are set together or not at all. settle depends on this: it
        // dereferences previous whenever there is a history.
        if (found.points.empty()) {
            return;
        }
        // The points run from oldest to newest, so the last is the newest. The pointer is taken
        // before the history is moved away and stays valid, because it points to the entry and not
        // into the points.
        const fleet_entry* earlier = found.points.back().entry;
        machine.history = std::move(found);
        previous_standing standing;
        standing.entry = earlier;
        standing.score = measured_score(*earlier, verdicts.measure).value;
        // Between runs with different settings a ratio would say nothing about the machine, so it
        // becomes NaN and settle reports the differences instead.
        standing.differences = settings_differences(machine.entry->settings, earlier->settings);
        standing.ratio =
            standing.differences.empty() ? ratio_of(machine.score, standing.score) : NaN;
        machine.previous = std::move(standing);
    }

    // The verdict from what was found, the strongest first.
    void settle(machine_verdict& machine) const {
        // Reasons are collected first, for everything that applies; only the chain at the end
        // picks the one verdict. A machine can therefore carry reasons that do not belong to its
        // verdict.
        const fleet_group& group = verdicts.groups.at(machine.group);
        // A group's reference entry brings its own threshold; a median of fewer than three
        // machines is mostly the machine itself, and judges nothing.
        const double fail_below = group.fail_below;
        const bool asked_below = fail_below > 0.0;
        // The size counts all machines of the group, also those that ran with other settings. With
        // a baseline or a reference entry the limit does not apply, since the reference then does
        // not come from the group itself.
        const bool too_small = asked_below && group.reference == reference_kind::median &&
                               group.machines < FEWEST_MACHINES_OF_A_MEDIAN;
        const bool asked_previous = rules.fail_below_previous > 0.0;
        const char* measure = measure_words(verdicts.measure);
        const std::string whose = machine.reference == reference_kind::baseline ? "the baseline"
                                  : machine.reference == reference_kind::entry
                                      ? "the reference entry"
                                      : "the others";
        for (const settings_difference& difference : machine.differences) {
            machine.reasons.push_back(difference_in_words(difference, whose));
        }
        // A machine that ran differently is never called below: that is its own verdict.
        const bool below = asked_below && !too_small && machine.differences.empty() &&
                           !(machine.ratio >= fail_below);
        // The test is "not at least the threshold" instead of "less than", so that a NaN ratio
        // counts as below too and a machine without a score cannot pass. With a threshold of 0.95,
        // a ratio of 0.95 passes and 0.93 does not.
        if (below) {
            machine.reasons.push_back(std::isfinite(machine.ratio)
                                          ? "ratio " + ratio_text(machine.ratio) + " below " +
                                                threshold_words(fail_below) +
                                                (group.reference == reference_kind::entry
                                                     ? " (1 - the tolerance of its reference entry)"
                                                     : "")
                                          : "no " + std::string(measure) + " to compare");
        }
        if (too_small && machine.differences.empty()) {
            machine.reasons.push_back(
                "too small to judge: " + std::to_string(group.machines) + " machine" +
                (group.machines == 1 ? "" : "s") +
                " in its group, whose median is mostly its own score, and no --baseline or "
                "--reference entry for the group");
        }
        // Both stay false without an earlier result, so a machine seen for the first time cannot
        // fail for lack of one.
        bool previous_differs = false;
        bool below_previous = false;
        if (machine.previous) {
            const previous_standing& previous = *machine.previous;
            for (const settings_difference& difference : previous.differences) {
                machine.reasons.push_back("against its earlier result: " +
                                          difference_in_words(difference, "the earlier run"));
            }
            previous_differs = !previous.differences.empty();
            // The same negated test as for the group: a missing ratio counts as below. Other
            // settings rule it out first, as their ratio is always NaN and would otherwise look
            // like a loss of speed.
            below_previous = asked_previous && !previous_differs &&
                             !(previous.ratio >= rules.fail_below_previous);
            if (below_previous) {
                machine.reasons.push_back(
                    std::isfinite(previous.ratio)
                        ? "ratio " + ratio_text(previous.ratio) + " to its earlier result, below " +
                              threshold_words(rules.fail_below_previous)
                        : "no " + std::string(measure) + " to compare with its earlier result");
            }
        } else if (rules.previous_given) {
            // previous_given tells a machine missing from the earlier results apart from a run to
            // which none were given, where this reason would be noise.
            machine.reasons.push_back("no earlier result of this machine");
        }
        const bool asked_history = rules.fail_below_history > 0.0;
        bool below_history = false;
        bool short_history = false;
        if (machine.history && asked_history) {
            const machine_history& history = *machine.history;
            for (const history_point& point : history.points) {
                // The newest earlier result is skipped because its differences were already listed
                // above. front() needs every point that is not comparable to hold at least one
                // difference.
                if (!point.comparable && point.entry != machine.previous->entry) {
                    machine.reasons.push_back(
                        "its earlier result of " + point.entry->start_time.substr(0, 10) +
                        " ran with other settings (" +
                        difference_in_words(point.differences.front(), "that run") +
                        "), left out of its history");
                }
            }
            short_history = history.short_history;
            // A short history never fails a machine, as its usual score is not consulted.
            // Otherwise a missing ratio counts as below, as in the other tests.
            below_history = !short_history && !(history.usual_ratio >= rules.fail_below_history);
            machine.reasons.push_back(
                usual_in_words(machine.score, history, rules.fail_below_history) +
                (below_history ? ", below " + threshold_words(rules.fail_below_history) : ""));
        }
        // Being an outlier and having warnings only add reasons; neither takes part in the choice
        // of the verdict below.
        if (machine.outlier) {
            machine.reasons.push_back(std::string(machine.slow ? "a slow" : "a fast") +
                                      " outlier: " + value_text(machine.score) +
                                      " where its group's comparable machines have a "
                                      "median of " +
                                      value_text(machine.group_median) +
                                      ", more than 3 x 1.4826 x MAD away");
        }
        if (const std::string warnings = warning_kinds(*machine.entry); !warnings.empty()) {
            machine.reasons.push_back("warnings: " + warnings);
        }

        // The order of these tests is the rank of the verdicts. Other settings come first because
        // no ratio means anything then. An earlier run with other settings matters here only if a
        // threshold against it was asked for; without one it remains a reason, and the tests go
        // on.
        if (!machine.differences.empty() || (previous_differs && asked_previous)) {
            machine.verdict = verdict_kind::not_comparable;
            // Asked whether every machine is fast enough, a machine that cannot show it fails.
            machine.fails = asked_below || asked_previous;
        } else if (below) {
            machine.verdict = verdict_kind::below;
            machine.fails = true;
        } else if (below_previous) {
            machine.verdict = verdict_kind::below_previous;
            machine.fails = true;
        } else if (below_history) {
            machine.verdict = verdict_kind::below_history;
            machine.fails = true;
        } else if (too_small) {
            // This verdict and those after it leave fails alone: they say that there was too
            // little to judge by, or that nothing was wrong. A machine that is both in a small
            // group and without an earlier result is called too small, with both reasons listed.
            machine.verdict = verdict_kind::too_small;
        } else if (rules.previous_given && !machine.previous) {
            machine.verdict = verdict_kind::no_previous;
        } else if (short_history) {
            machine.verdict = verdict_kind::short_history;
        } else {
            machine.verdict = verdict_kind::pass;
        }
    }

    // members holds indices into verdicts.machines and must not be empty, as front() is used on
    // it. The reference has to be complete before the first machine is compared with it, hence the
    // separate loops.
    void judge_group(const std::string& name, const std::vector<std::size_t>& members) {
        fleet_group group;
        group.name = name;
        std::vector<const fleet_entry*> entries_of_group;
        for (std::size_t index : members) {
            entries_of_group.push_back(verdicts.machines[index].entry);
        }
        // Reference entries are looked up by plain name and architecture as two values, so the
        // name with the architecture appended would not do here.
        group.plain_name = group_name(*entries_of_group.front(), rules.grouping);
        group.machines = members.size();
        const fleet_entry* baseline = rules.baseline;
        // A baseline serves only the group it would fall into itself. In a fleet of two processor
        // models, the group of the other model falls back to its reference entry or its median.
        const bool has_baseline =
            baseline != nullptr && group_name(*baseline, rules.grouping, mixed) == name;
        const reference_entry* entry =
            rules.reference != nullptr
                ? rules.reference->find(group.plain_name,
                                        entries_of_group.front()->settings.architecture)
                : nullptr;
        group.reference = has_baseline       ? reference_kind::baseline
                          : entry != nullptr ? reference_kind::entry
                                             : reference_kind::median;
        // A tolerance of 0.05 becomes a threshold of 0.95. Where there is a baseline, an entry
        // found for the group is ignored, tolerance included.
        group.fail_below =
            entry != nullptr && !has_baseline ? 1.0 - entry->tolerance : rules.fail_below;
        // A reference entry may come without settings; its scores are then compared with the
        // machines that ran the group's usual settings.
        group.settings = has_baseline                          ? baseline->settings
                         : entry != nullptr && entry->settings ? *entry->settings
                                                               : usual_settings(entries_of_group);
        std::vector<double> overall, optimized, manual, measured;
        // Inside this loop entry is a machine's and hides the reference entry of the same name,
        // which the code after the loop uses again.
        for (const fleet_entry* entry : entries_of_group) {
            // Machines that ran differently stay out of the medians, so they cannot shift the
            // reference for the others.
            if (entry->settings == group.settings) {
                ++group.comparable;
                overall.push_back(entry->overall.value);
                optimized.push_back(entry->optimized.value);
                manual.push_back(entry->manual.value);
                measured.push_back(measured_score(*entry, verdicts.measure).value);
            }
        }
        group.median_overall = finite_median(overall);
        group.median_optimized = finite_median(optimized);
        group.median_manual = finite_median(manual);
        if (has_baseline) {
            group.reference_overall = baseline->overall.value;
            group.reference_optimized = baseline->optimized.value;
            group.reference_manual = baseline->manual.value;
        } else if (entry != nullptr) {
            group.reference_overall = entry->overall;
            group.reference_optimized = entry->optimized;
            group.reference_manual = entry->manual;
        } else {
            group.reference_overall = group.median_overall;
            group.reference_optimized = group.median_optimized;
            group.reference_manual = group.median_manual;
        }
        // Outliers are measured from the comparable machines' own median, even when the reference
        // is a baseline or an entry. A group can thus be below its baseline as a whole without a
        // single outlier.
        const double median = finite_median(measured);
        const double deviation = median_absolute_deviation(measured, median);
        const double reference =
            verdicts.measure == fleet_measure::overall     ? group.reference_overall
            : verdicts.measure == fleet_measure::optimized ? group.reference_optimized
                                                           : group.reference_manual;
        // The index is taken before the push, when the size is the place the group will get.
        // settle reads the group from verdicts, so it must be stored before the loop; later
        // changes to the local copy would not reach it.
        const std::size_t group_index = verdicts.groups.size();
        verdicts.groups.push_back(group);
        for (std::size_t index : members) {
            // The reference stays valid because nothing is added to the machines while groups are
            // judged.
            machine_verdict& machine = verdicts.machines[index];
            const fleet_entry& entry = *machine.entry;
            machine.group = group_index;
            machine.reference = group.reference;
            machine.reference_score = reference;
            machine.ratio = ratio_of(machine.score, reference);
            machine.differences = settings_differences(entry.settings, group.settings);
            // For scores of 80, 97, 99, 100 and 101 the median is 99 and the distances are 19, 2,
            // 0, 1 and 2, whose median is 2. The limit is 3 x 1.4826 x 2, about 8.9, so 80 is a
            // slow outlier and the rest are not.
            machine.outlier = machine.differences.empty() && std::isfinite(machine.score) &&
                              is_outlier(machine.score, median, deviation);
            machine.slow = machine.outlier && machine.score < median;
            machine.group_median = median;
            // settle reads the history and the earlier standing, so judge_previous has to run
            // first.
            judge_previous(machine);
            settle(machine);
        }
    }
};

} // namespace

std::string warning_kinds(const fleet_entry& entry) {
    // By the kinds the file records (or its reader gave by the words of an older file), in
    // the order of first appearance.
    std::vector<std::pair<int, int>> counts;
    for (int kind : entry.warning_kinds) {
        // A number outside the known kinds is counted as other; it would otherwise index past the
        // table of names below.
        kind = kind >= 0 && kind < WARNING_KIND_COUNT ? kind : WARNING_OTHER;
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& counted) { return counted.first == kind; });
        if (found == counts.end()) {
            counts.emplace_back(kind, 1);
        } else {
            ++found->second;
        }
    }
    // Kinds recorded as a, b, a come out as "a x2, b". No warnings give an empty text, which
    // settle takes as nothing to report.
    std::string text;
    for (const auto& [kind, count] : counts) {
        if (!text.empty()) {
            text += ", ";
        }
        text += warning_kind_names[kind];
        if (count > 1) {
            text += " x" + std::to_string(count);
        }
    }
    return text;
}

const char* verdict_name(verdict_kind kind) {
    // Indexed by the number of the kind, so the names must keep the order of verdict_kind. A kind
    // added without a name would leave a null pointer here, not a compile error. The names are
    // also keys in the verdict file.
    static const char* const names[VERDICT_KIND_COUNT] = {
        "pass",       "below",         "below-previous", "not-comparable",
        "superseded", "unusable",      "no-previous",    "fleet-shift",
        "too-small",  "below-history", "short-history"};
    return names[static_cast<int>(kind)];
}

// The operator's label names the machine best; the batch job labels a node by its node name,
// so that its files and older ones without a label are one machine.
std::string machine_identity(const fleet_entry& entry) {
    if (!entry.given_label.empty()) {
        return "node " + entry.given_label;
    }
    if (!entry.node.empty()) {
        return "node " + entry.node;
    }
    // The prefixes keep a node and a host of the same name apart. An empty result means that the
    // machine cannot be identified.
    return entry.host.empty() ? "" : "host " + entry.host;
}

// Returns a reference into the entry, valid only as long as the entry is.
const fleet_score& measured_score(const fleet_entry& entry, fleet_measure measure) {
    switch (measure) {
    case fleet_measure::optimized:
        return entry.optimized;
    case fleet_measure::manual:
        return entry.manual;
    case fleet_measure::overall:
        break;
    }
    return entry.overall;
}

fleet_verdicts judge_fleet(const std::vector<fleet_entry>& entries,
                           const std::vector<unusable_file>& unusable,
                           const std::vector<fleet_entry>& previous, const verdict_rules& rules) {
    fleet_verdicts verdicts;

    // One file per machine: the newest start counts.
    std::map<std::string, const fleet_entry*> newest;
    for (const fleet_entry& entry : entries) {
        const std::string identity = machine_identity(entry);
        // Files that name no machine cannot be matched with others, so each of them counts as a
        // machine of its own.
        if (identity.empty()) {
            continue;
        }
        // A reference to the map's slot, which starts as null for a new identity; assigning to it
        // updates the map.
        const fleet_entry*& found = newest[identity];
        if (found == nullptr || newer(entry, *found)) {
            found = &entry;
        }
    }
    std::vector<const fleet_entry*> counted;
    std::vector<machine_verdict> superseded;
    for (const fleet_entry& entry : entries) {
        const std::string identity = machine_identity(entry);
        // Needs the finished map from the first pass, as a newer file may come later in the list.
        // Comparing addresses works because both passes walk the same vector.
        const fleet_entry* winner = identity.empty() ? &entry : newest[identity];
        if (winner == &entry) {
            counted.push_back(&entry);
            continue;
        }
        machine_verdict machine;
        machine.entry = &entry;
        machine.label = entry.label;
        machine.file_name = entry.file_name;
        machine.score = NaN;
        machine.reference_score = machine.ratio = NaN;
        machine.superseded_by = winner;
        machine.verdict = verdict_kind::superseded;
        machine.reasons.push_back("superseded by " + winner->file_name + " (started " +
                                  winner->start_time + ")");
        superseded.push_back(std::move(machine));
    }

    // A fleet of Manual runs only is ranked by the Manual job's score, its only one.
    verdicts.measure = rules.measure;
    // all_of is true for an empty list, so without the first test a fleet with no counted machine
    // would lose the measure asked for.
    if (!counted.empty() && std::all_of(counted.begin(), counted.end(), [](const fleet_entry* e) {
            return e->settings.execution_mode == MODE_MANUAL;
        })) {
        verdicts.measure = fleet_measure::manual;
    }

    // An earlier result without a score of this measure proves nothing about the machine: it
    // is left out, named, and the machine judged as without it.
    std::vector<const fleet_entry*> comparable_previous;
    for (const fleet_entry& earlier : previous) {
        const double score = measured_score(earlier, verdicts.measure).value;
        // NaN fails the first test and infinity the second. The measure must be final by now,
        // since it decides which score is looked at.
        if (score > 0.0 && std::isfinite(score)) {
            comparable_previous.push_back(&earlier);
            continue;
        }
        const std::string measure = measure_words(verdicts.measure);
        verdicts.previous_left_out.push_back(
            {earlier.file_name,
             "an earlier result " +
                 (std::isnan(score) ? "with no " + measure
                                    : "whose " + measure + " is " + value_text(score)) +
                 ", nothing to compare with"});
    }

    // Keeps the groups in the order in which they first appear; the map alone would give them in
    // alphabetical order.
    std::vector<std::string> group_order;
    std::map<std::string, std::vector<std::size_t>> groups;
    // Only counted machines are looked at, so a superseded file of another architecture does not
    // change the group names.
    const bool mixed = mixed_architectures(counted);
    for (const fleet_entry* entry : counted) {
        machine_verdict machine;
        machine.entry = entry;
        machine.label = entry->label;
        machine.file_name = entry->file_name;
        machine.score = measured_score(*entry, verdicts.measure).value;
        const std::string name = group_name(*entry, rules.grouping, mixed);
        if (groups.find(name) == groups.end()) {
            group_order.push_back(name);
        }
        // The size before the push is the index that the machine is about to get.
        groups[name].push_back(verdicts.machines.size());
        verdicts.machines.push_back(std::move(machine));
    }
    // Built from the usable earlier results only. judging keeps a reference to it, so it has to
    // live until the last group is judged.
    const history_index history(comparable_previous);
    judging judge{entries, comparable_previous, rules, verdicts, mixed, history};
    for (const std::string& name : group_order) {
        judge.judge_group(name, groups[name]);
    }
    // Runs when every group has its verdicts and before they are counted, so that the counts match
    // the verdicts it leaves behind.
    find_fleet_shifts(verdicts, rules);
    // Added only now, so that neither the groups nor the search for shifts meets a machine that
    // has no group.
    for (machine_verdict& machine : superseded) {
        verdicts.machines.push_back(std::move(machine));
    }
    for (const unusable_file& file : unusable) {
        machine_verdict machine;
        machine.label = file.file_name;
        machine.file_name = file.file_name;
        machine.score = machine.reference_score = machine.ratio = NaN;
        machine.verdict = verdict_kind::unusable;
        machine.reasons.push_back(file.reason);
        verdicts.machines.push_back(std::move(machine));
    }
    // Each machine is counted once, under its final verdict. One failing machine fails the fleet;
    // nothing above sets fails for superseded or unusable files.
    for (const machine_verdict& machine : verdicts.machines) {
        ++verdicts.counts[static_cast<int>(machine.verdict)];
        verdicts.failed = verdicts.failed || machine.fails;
    }
    return verdicts;
}
