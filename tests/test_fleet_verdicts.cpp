// The fleet report's verdicts: one file per machine, one reference per kind of machine,
// results compared only with results of the same settings, each machine against its own past,
// fleets of Manual runs, and the verdict file that scripts read.

#include "app/results_export.h"
#include "fleet/fleet_metrics.h"
#include "fleet/fleet_page.h"
#include "fleet/fleet_statistics.h"
#include "fleet/fleet_table.h"
#include "fleet/fleet_verdict_file.h"
#include "fleet/start_time.h"
#include "tests/fleet_nodes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// A node of the usual fleet: Full plan, 2 threads on 2 logical processors, version 3.0.0.
using fleet_nodes::node;

// Looks a verdict up by file name, since the summary sorts machines by result and not by input
// order. ADD_FAILURE does not stop the test, so a miss still needs something to return. The result
// refers into the summary, which must outlive it.
const machine_verdict& verdict_named(const fleet_summary& summary, const std::string& file) {
    for (const machine_verdict& verdict : summary.verdicts.machines) {
        if (verdict.file_name == file) {
            return verdict;
        }
    }
    ADD_FAILURE() << "no verdict for " << file;
    // Static because it is returned by reference: the caller goes on reading fields of a default
    // verdict after the failure has been recorded, so a missing file shows up as a failed test and
    // not as a crash.
    static const machine_verdict none;
    return none;
}

// Keyed by file name so a whole fleet can be compared in one expectation without depending on the
// worst-first order of the machines. Two verdicts with the same file name would collapse into one,
// the later winning.
std::map<std::string, std::string> verdicts_by_file(const fleet_summary& summary) {
    std::map<std::string, std::string> verdicts;
    for (const machine_verdict& verdict : summary.verdicts.machines) {
        verdicts[verdict.file_name] = verdict_name(verdict.verdict);
    }
    return verdicts;
}

} // namespace

// Reading must be the exact inverse of writing, and it must refuse anything else, because which
// file of a machine is newest and which result is earlier both depend on these times.
TEST(FleetVerdicts, StartTimesAreReadAsTimesInTheOneFormTheProgramWrites) {
    // Whatever the program writes reads back as the same time.
    for (std::time_t time : {std::time_t{0}, std::time_t{951868799}, std::time_t{1797572017},
                             std::time_t{4107542400}}) {
        // The times sit on calendar edges: the epoch itself, 2000-02-29T23:59:59Z (2000 is a leap
        // year), an ordinary moment in December 2026, and 2100-03-01T00:00:00Z, the first second
        // after a February that has no 29th.
        EXPECT_EQ(start_time_seconds(utc_time_text(time)), time) << utc_time_text(time);
    }
    // One second before the epoch is a valid time, so -1 cannot double as the sign of a failed
    // read. Neither can 0, which the loop above reads back as a time.
    EXPECT_EQ(start_time_seconds("1969-12-31T23:59:59Z"), -1);
    // Near misses of the written form: no Z, lower-case letters, a fraction, an offset, month 0 or
    // 13, a 29 February in years without one, minute or second 60. The last two, with a plus sign
    // and a blank among the digits, are what a lenient number parser would let through.
    for (const char* other :
         {"", "!", "zzzz", "2026-12-18T05:33:37", "2026-12-18T05:33:37z", "2026-12-18t05:33:37Z",
          "2026-12-18 05:33:37Z", "2026-12-18T05:33:37.5Z", "2026-12-18T05:33:37+00:00",
          "2026-13-18T05:33:37Z", "2026-00-18T05:33:37Z", "2026-02-29T05:33:37Z",
          "2100-02-29T05:33:37Z", "2026-12-18T05:60:37Z", "2026-12-18T05:33:60Z",
          "+026-12-18T05:33:37Z", "2026-12-18T05:33:3 Z"}) {
        EXPECT_FALSE(start_time_seconds(other)) << other;
    }
}

// A machine is identified by its node name, or by its host when the node is empty. Files that
// share that identity compete by start time, and the losers stay in the summary as superseded
// without being judged.
TEST(FleetVerdicts, TheNewestFileOfAMachineCountsAndTheOthersAreSuperseded) {
    // By index: 0 and 1 are the older and newer file of n1, 2 is n2, 3 and 4 become the two runs
    // of ws1, and 5 keeps an empty node name. The checks below rely on this order.
    std::vector<fleet_entry> entries = {
        node("n1", 50.0, "2026-12-01T10:00:00Z"),  node("n1", 100.0, "2026-12-17T10:00:00Z"),
        node("n2", 100.0, "2026-12-17T10:00:00Z"), node("", 100.0, "2026-12-17T10:00:00Z"),
        node("", 100.0, "2026-12-17T11:00:00Z"),   node("", 100.0, "2026-12-17T12:00:00Z")};
    // Two runs of one host outside Slurm, and a file that names no machine at all.
    entries[3].host = entries[4].host = "ws1";
    entries[3].label = entries[4].label = "ws1";
    entries[5].label = "anonymous.json";
    fleet_settings settings;
    // At 0.9 the old n1 file would fail if it were judged, since 50 / 100 = 0.5. That makes the
    // check that it does not fail a meaningful one.
    settings.fail_below = 0.9;
    const fleet_summary summary = summarize_fleet(entries, settings);

    EXPECT_EQ(summary.machines.size(), 4u); // n1, n2, ws1 and the file without a name
    const machine_verdict& old = verdict_named(summary, entries[0].file_name);
    EXPECT_EQ(old.verdict, verdict_kind::superseded);
    EXPECT_FALSE(old.fails);
    // ASSERT and not EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(old.superseded_by, nullptr);
    EXPECT_EQ(old.superseded_by->file_name, entries[1].file_name);
    EXPECT_EQ(verdict_named(summary, entries[3].file_name).verdict, verdict_kind::superseded);
    // The old, slow file of n1 neither fails nor moves the median.
    EXPECT_EQ(verdict_named(summary, entries[1].file_name).verdict, verdict_kind::pass);
    EXPECT_DOUBLE_EQ(summary.reference_overall, 100.0);
    EXPECT_FALSE(summary.verdicts.failed);
    // The two are the older n1 file and the earlier ws1 run. The file that names no machine
    // replaces nothing and is replaced by nothing.
    EXPECT_EQ(summary.verdicts.counts[static_cast<int>(verdict_kind::superseded)], 2u);
}

// The same six machines are summarized under three groupings, so the difference in failures comes
// from the reference alone and not from the scores.
TEST(FleetVerdicts, EachKindOfMachineHasItsOwnReference) {
    std::vector<fleet_entry> entries;
    // The models alternate, so even indexes are Model A with 100, 101 and 102, and odd ones Model
    // B with 50, 51 and 52. back() is the Model B node here, which is why Model A gets its
    // partition in a second loop.
    for (int i = 0; i < 3; ++i) {
        entries.push_back(node("a" + std::to_string(i), 100.0 + i, "t", "Model A"));
        entries.push_back(node("b" + std::to_string(i), 50.0 + i, "t", "Model B"));
        entries.back().partition = "slow";
    }
    for (int i = 0; i < 3; ++i) {
        entries[2 * i].partition = "fast";
    }
    const struct {
        fleet_grouping grouping;
        std::size_t groups;
        std::size_t failing; // below 0.9 of their reference
    } cases[] = {
        {fleet_grouping::model, 2, 0},
        {fleet_grouping::partition, 2, 0},
        {fleet_grouping::none, 1, 3}, // every node of the slower model is "below"
    };
    // Within its own group the slowest Model B machine has 50 / 51 = 0.98 and passes 0.9. Pooled,
    // the middle of the six scores lies between 52 and 100; taken as their mean, 76, it leaves 52
    // / 76 = 0.68, so the three Model B machines fail while Model A passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grouping));
        fleet_settings settings;
        settings.fail_below = 0.9;
        settings.grouping = c.grouping;
        const fleet_summary summary = summarize_fleet(entries, settings);
        EXPECT_EQ(summary.verdicts.groups.size(), c.groups);
        EXPECT_EQ(machines_below(summary).size(), c.failing);
    }
    // Default settings: grouping is by model, and no threshold is set. References and ratios are
    // still worked out, so a report without a pass mark shows them too.
    fleet_settings settings;
    const fleet_summary summary = summarize_fleet(entries, settings);
    EXPECT_EQ(summary.verdicts.groups[1].name, "Model B");
    EXPECT_DOUBLE_EQ(summary.verdicts.groups[1].reference_overall, 51.0);
    // entries[1] is b0 with 50, measured against its own group's median of 51 and not against
    // anything from Model A.
    EXPECT_DOUBLE_EQ(verdict_named(summary, entries[1].file_name).ratio, 50.0 / 51.0);
}

// The architecture splits the groups whatever grouping is asked for, even none, and its name is
// added to the group's name once the fleet holds more than one.
TEST(FleetVerdicts, ArchitecturesNeverShareAReference) {
    std::vector<fleet_entry> entries;
    // The aarch64 machines score half of the x86-64 ones, so a shared reference would be visible
    // at once as failures below 0.9.
    for (int i = 0; i < 3; ++i) {
        entries.push_back(node("x" + std::to_string(i), 100.0 + i, "t", "Model A"));
        entries.push_back(node("a" + std::to_string(i), 50.0 + i, "t", "Arm Neoverse-N1"));
        entries.back().settings.architecture = "aarch64";
        entries.back().settings.optimized_isa = "armv8-a";
    }
    const struct {
        fleet_grouping grouping;
        std::vector<std::string> names;
    } cases[] = {
        {fleet_grouping::model, {"Model A (x86-64)", "Arm Neoverse-N1 (aarch64)"}},
        {fleet_grouping::none, {"all (x86-64)", "all (aarch64)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grouping));
        fleet_settings settings;
        settings.fail_below = 0.9;
        settings.grouping = c.grouping;
        // The baseline is the reference of its own architecture's group only.
        settings.baseline = &entries[0];
        // Group 0 is judged against x0's score of 100, group 1 against its own median of 51. Had
        // the baseline reached the second group, 50 / 100 = 0.5 would fail; against 51 the ratio
        // is 0.98. The settings point into entries, so the vector must not be resized while they
        // are in use.
        const fleet_summary summary = summarize_fleet(entries, settings);
        std::vector<std::string> names;
        for (const fleet_group& group : summary.verdicts.groups) {
            names.push_back(group.name);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(summary.verdicts.groups[0].reference, reference_kind::baseline);
        EXPECT_EQ(summary.verdicts.groups[1].reference, reference_kind::median);
        EXPECT_DOUBLE_EQ(summary.verdicts.groups[1].reference_overall, 51.0);
        EXPECT_TRUE(machines_below(summary).empty());
        EXPECT_FALSE(summary.verdicts.failed);
    }
    // One architecture alone keeps the names it always had.
    entries.resize(1);
    EXPECT_EQ(summarize_fleet(entries, fleet_settings{}).verdicts.groups.at(0).name, "Model A");
}

// Settings are compared before scores. A machine that ran otherwise gets the reasons in words, is
// kept out of the reference, and cannot be below or an outlier, however far off its score is.
TEST(FleetVerdicts, MachinesThatRanDifferentlyAreNotComparableAndNeverBelow) {
    std::vector<fleet_entry> entries = {node("n1", 100.0, "t"), node("n2", 96.0, "t"),
                                        node("n3", 104.0, "t"), node("n4", 30.0, "t"),
                                        node("n5", 320.0, "t"), node("n6", 80.0, "t"),
                                        node("n7", 110.0, "t")};
    // Each of the last four machines departs from the usual settings in its own way, and n6 in two
    // at once, to show that the differences are listed one after another. n1 to n3 stay as node()
    // makes them and form the reference.
    entries[3].settings.thread_count = 1;
    entries[3].settings.job_threads = "Single core 1";
    entries[4].settings.thread_count = 64;
    entries[5].settings.version = "2.9.0";
    entries[5].settings.logical_processors = 1;
    entries[6].settings.profile_feedback = true;
    // Keyed by index in entries. These are the reasons expected first, in this order; singular and
    // plural are part of the wording, as in "1 thread" and "64 threads".
    const std::map<int, std::vector<std::string>> reasons = {
        {3, {"1 thread where the others ran 2"}},
        {4, {"64 threads where the others ran 2"}},
        {5,
         {"version 2.9.0 where the others ran 3.0.0",
          "1 logical processor where the others had 2"}},
        {6, {"optimized build with profile feedback where the others had no profile feedback"}}};

    // The verdict is the same with and without a threshold; what changes is whether it fails the
    // fleet. Without --fail-below nothing was asked of the machine, so it is reported as not
    // comparable and does not fail.
    for (double fail_below : {0.0, 0.9}) {
        SCOPED_TRACE(fail_below);
        fleet_settings settings;
        settings.fail_below = fail_below;
        const fleet_summary summary = summarize_fleet(entries, settings);
        // The median of the three comparable machines only; no outlier among the others.
        EXPECT_DOUBLE_EQ(summary.reference_overall, 100.0);
        for (const auto& [index, words] : reasons) {
            const machine_verdict& verdict = verdict_named(summary, entries[index].file_name);
            EXPECT_EQ(verdict.verdict, verdict_kind::not_comparable) << index;
            EXPECT_EQ(verdict.fails, fail_below > 0.0) << index;
            EXPECT_FALSE(verdict.outlier) << index;
            // Compares just the leading reasons with the expected words, so a verdict may carry
            // further reasons after them without breaking the test.
            EXPECT_EQ(
                std::vector<std::string>(verdict.reasons.begin(),
                                         verdict.reasons.begin() + static_cast<long>(words.size())),
                words);
        }
        // By score alone n4 with 30 / 100 = 0.3 and n6 with 80 / 100 = 0.8 would both be below
        // 0.9. Their settings take them out of that check.
        EXPECT_EQ(summary.verdicts.counts[static_cast<int>(verdict_kind::below)], 0u);
    }

    // Against a baseline, its settings are the reference's.
    fleet_entry baseline = node("ref", 100.0, "t");
    baseline.settings.version = "3.1.0";
    fleet_settings settings;
    settings.baseline = &baseline;
    // A fleet of one machine has no others to disagree with. The difference arises solely from the
    // baseline, and the wording names the baseline in place of "the others".
    const fleet_summary summary = summarize_fleet({entries[0]}, settings);
    EXPECT_EQ(verdict_named(summary, entries[0].file_name).reasons.at(0),
              "version 3.0.0 where the baseline ran 3.1.0");
}

// Partitions that each hold both models: grouping by one is not grouping by the other.
TEST(FleetVerdicts, PartitionsAndModelsGroupDifferentMachines) {
    std::vector<fleet_entry> entries;
    for (const char* partition : {"p1", "p2"}) {
        entries.push_back(node(std::string("a-") + partition, 100.0, "t", "Model A"));
        entries.push_back(node(std::string("b-") + partition, 50.0, "t", "Model B"));
        // Sets the partition on the two nodes just added, giving the order a-p1, b-p1, a-p2, b-p2
        // that the expected lists below follow.
        entries[entries.size() - 2].partition = entries.back().partition = partition;
    }
    // Grouping by model and by partition both give two groups of two here, so counting groups
    // could not tell them apart. The cases therefore list the group of each machine.
    const struct {
        fleet_grouping grouping;
        std::vector<std::string> groups; // of a-p1, b-p1, a-p2, b-p2
    } cases[] = {
        {fleet_grouping::model, {"Model A", "Model B", "Model A", "Model B"}},
        {fleet_grouping::partition, {"p1", "p1", "p2", "p2"}},
        {fleet_grouping::none, {"all", "all", "all", "all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grouping));
        fleet_settings settings;
        settings.grouping = c.grouping;
        const fleet_summary summary = summarize_fleet(entries, settings);
        std::vector<std::string> groups;
        for (const fleet_entry& entry : entries) {
            // A verdict holds its group as an index into the summary's groups. at() turns a bad
            // index into an exception and not a read out of bounds.
            groups.push_back(
                summary.verdicts.groups.at(verdict_named(summary, entry.file_name).group).name);
        }
        EXPECT_EQ(groups, c.groups);
    }
}

// A machine exactly at the ratio passes, as at --fail-below's boundary; just below, it fails.
TEST(FleetVerdicts, AMachineExactlyAtItsEarlierResultsThresholdPasses) {
    // 75 / 100 is equal to the threshold and passes, 74.99 / 100 = 0.7499 is under it and fails:
    // the comparison is a strict less-than.
    for (const double score : {75.0, 74.99}) {
        SCOPED_TRACE(score);
        const std::vector<fleet_entry> entries = {node("n1", score, "2026-12-17T10:00:00Z")};
        const std::vector<fleet_entry> previous = {node("n1", 100.0, "2026-11-17T10:00:00Z")};
        fleet_settings settings;
        settings.previous_given = true;
        settings.fail_below_previous = 0.75; // 75 / 100 exactly, in binary too
        // The third argument is the list of unusable files, empty here; the earlier results come
        // fourth. With a single machine there can be no fleet shift to change the verdict.
        const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);
        const machine_verdict& machine = verdict_named(summary, entries[0].file_name);
        EXPECT_EQ(machine.verdict,
                  score == 75.0 ? verdict_kind::pass : verdict_kind::below_previous);
        EXPECT_EQ(machine.fails, score != 75.0);
    }
}

// Matching goes by machine, then by time: of the results that are earlier than the current run,
// the newest is taken. A machine without one gets no-previous, which is not a failure.
TEST(FleetVerdicts, EachMachineIsMatchedWithItsOwnNewestEarlierResult) {
    const std::vector<fleet_entry> entries = {
        node("n1", 85.0, "2026-12-17T10:00:00Z"), node("n2", 100.0, "2026-12-17T10:00:00Z"),
        node("n3", 100.0, "2026-12-17T10:00:00Z"), node("n4", 100.0, "2026-12-17T10:00:00Z")};
    std::vector<fleet_entry> previous = {
        node("n1", 100.0, "2026-11-17T10:00:00Z"),
        node("n2", 50.0, "2026-10-17T10:00:00Z"),  // older than n2's newest earlier one
        node("n2", 101.0, "2026-11-17T10:00:00Z"), // the one n2 is matched with
        node("n2", 200.0, "2026-12-18T10:00:00Z"), // not earlier: never the past
        node("n4", 100.0, "2026-11-17T10:00:00Z"),
    };
    // Only the earlier run of n4 used another plan. Both its scores are 100, so nothing but the
    // settings can keep the two from being compared.
    previous[4].settings.execution_mode = MODE_WORKSTATION;
    // n1 has 85 / 100 = 0.85, below 0.9 but not below 0.8. n4 turns not-comparable once a
    // threshold asks for the comparison, and then fails the fleet by itself, as the 0.8 case
    // shows. With 0.0 the past is shown but not judged.
    const struct {
        double fail_below_previous;
        std::vector<std::string> verdicts; // n1 to n4
        bool failed;
    } cases[] = {
        {0.0, {"pass", "pass", "no-previous", "pass"}, false},
        {0.9, {"below-previous", "pass", "no-previous", "not-comparable"}, true},
        {0.8, {"pass", "pass", "no-previous", "not-comparable"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail_below_previous);
        fleet_settings settings;
        settings.previous_given = true;
        settings.fail_below_previous = c.fail_below_previous;
        settings.grouping = fleet_grouping::none;
        const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);
        std::vector<std::string> verdicts;
        for (const fleet_entry& entry : entries) {
            verdicts.push_back(verdict_name(verdict_named(summary, entry.file_name).verdict));
        }
        EXPECT_EQ(verdicts, c.verdicts);
        EXPECT_EQ(summary.verdicts.failed, c.failed);
        const machine_verdict& n2 = verdict_named(summary, entries[1].file_name);
        // previous is optional, so it is asserted before it is dereferenced; n3 is the machine
        // that has none.
        ASSERT_TRUE(n2.previous);
        // Compared by address: the verdict points into the caller's vector of earlier results,
        // which must stay alive and unchanged as long as the summary is read.
        EXPECT_EQ(n2.previous->entry, &previous[2]);
        // The wrong matches would give 100 / 50 = 2.0 or 100 / 200 = 0.5, so the ratio also tells
        // which result was used.
        EXPECT_DOUBLE_EQ(n2.previous->ratio, 100.0 / 101.0);
        const machine_verdict& n4 = verdict_named(summary, entries[3].file_name);
        ASSERT_TRUE(n4.previous);
        // Not a number and not 100 / 100 = 1, since runs under different plans have no meaningful
        // ratio. The entry is still attached and the reason given, even with the threshold at 0.0.
        EXPECT_TRUE(std::isnan(n4.previous->ratio));
        EXPECT_EQ(n4.reasons.at(0),
                  "against its earlier result: Full plan where the earlier run ran Workstation");
    }
}

// A Manual run has no overall result, so ranking by it would compare zeros. When the whole fleet
// is Manual, the summary switches the measure itself.
TEST(FleetVerdicts, AFleetOfManualRunsIsRankedByTheManualScore) {
    std::vector<fleet_entry> entries;
    for (double score : {400.0, 380.0, 200.0}) {
        // entries.size() is read before the node is added, so the labels run m0, m1, m2. The
        // overall and optimized scores are zeroed to leave the manual score as the sole one to
        // rank by.
        entries.push_back(node("m" + std::to_string(entries.size()), 0.0, "t"));
        entries.back().settings.execution_mode = MODE_MANUAL;
        entries.back().manual.value = score;
        entries.back().optimized.value = 0.0;
    }
    fleet_settings settings;
    settings.fail_below = 0.8;
    // The median is 380, so 400 gives 1.05, 380 gives 1 and 200 gives 200 / 380 = 0.53, the one
    // ratio under 0.8.
    fleet_summary summary = summarize_fleet(entries, settings);
    // The caller did not set the measure. The summary carries the settings actually used, and
    // these are what a reader should look at.
    EXPECT_EQ(summary.settings.measure, fleet_measure::manual);
    EXPECT_EQ(summary.machines[0].entry->label, "m2"); // worst first: it fails
    EXPECT_EQ(summary.machines[1].entry->label, "m1");
    EXPECT_EQ(verdicts_by_file(summary),
              (std::map<std::string, std::string>{{entries[0].file_name, "pass"},
                                                  {entries[1].file_name, "pass"},
                                                  {entries[2].file_name, "below"}}));

    // One Manual run among Full runs is a difference of plan, not a score of 0.
    std::vector<fleet_entry> mixed = {node("f1", 100.0, "t"), node("f2", 100.0, "t"), entries[0]};
    // With Full runs present the measure stays overall, where the Manual run has 0. Judged by
    // score it would be below; its plan is checked first, which gives the operator the true
    // reason.
    summary = summarize_fleet(mixed, settings);
    EXPECT_EQ(summary.settings.measure, fleet_measure::overall);
    const machine_verdict& manual = verdict_named(summary, entries[0].file_name);
    EXPECT_EQ(manual.verdict, verdict_kind::not_comparable);
    EXPECT_EQ(manual.reasons.at(0), "Manual plan where the others ran Full");
}

// Scripts read this file, so key names, nulls and order are fixed here. One fleet is built to hold
// a failing, a passing, a superseded and an unusable file together.
TEST(FleetVerdicts, TheVerdictFileHoldsEveryFileWithTheAgreedKeys) {
    std::vector<fleet_entry> entries = {
        node("n1", 90.0, "2026-12-01T10:00:00Z"), node("n1", 100.0, "2026-12-17T10:00:00Z"),
        node("n2", 60.0, "2026-12-17T10:00:00Z"), node("n3", 100.0, "2026-12-17T10:00:00Z")};
    // Set on the newer n1 file only, so that the host key can be told from the label n1 further
    // down.
    entries[1].host = "n1.cluster";
    // Both changes are signed or plain fractions and are written as percentages: -0.12 becomes
    // "throughput -12 %" and 0.09 becomes "passes 9 %".
    entries[2].throughput_change = -0.12; // n2 fails on a score the machine moved under
    entries[2].pass_disagreement = 0.09;
    fleet_settings settings;
    settings.fail_below = 0.8;
    // An unusable file never becomes an entry. It is handed over as its path and the reason it
    // could not be read, and comes back below as the label and the single reason.
    const fleet_summary summary =
        summarize_fleet(entries, settings, {{"results/broken.json", "not a JSON document"}});
    const nlohmann::json document = nlohmann::json::parse(fleet_verdict_json(summary, ""));

    EXPECT_EQ(document["schema_version"], 1);
    EXPECT_EQ(document["program"]["name"], "morvanic-benchmark");
    // A threshold that was not set is written as null and not as 0, so a script can tell "not
    // asked" from a limit.
    EXPECT_EQ(document["settings"], nlohmann::json::parse(R"({"fail_below": 0.8,
        "fail_below_previous": null, "fail_on": "overall", "group_by": "model",
        "baseline": null, "fail_below_history": null})"));
    EXPECT_EQ(document["failed"], true);
    // "machines" counts files and not hosts: four entries and one unusable file make 5, which is
    // also 2 pass + 1 below + 1 superseded + 1 unusable. Verdicts that did not occur are written
    // as 0.
    EXPECT_EQ(document["counts"], nlohmann::json::parse(R"({"machines": 5, "pass": 2,
        "below": 1, "below-previous": 0, "not-comparable": 0, "superseded": 1, "unusable": 1,
        "no-previous": 0, "fleet-shift": 0, "too-small": 0, "below-history": 0,
        "short-history": 0})"));
    const nlohmann::json& machines = document["machines"];
    ASSERT_EQ(machines.size(), 5u);
    // The machines that count worst first, as the report shows them, then the superseded and
    // the unusable files.
    EXPECT_EQ(machines[0]["label"], "n2");
    EXPECT_EQ(machines[0]["verdict"], "below");
    EXPECT_EQ(machines[0]["fails"], true);
    // n2 has 60 against the median of 60, 100 and 100; the superseded 90 of n1 is not in it.
    EXPECT_EQ(machines[0]["ratio"], 0.6);
    EXPECT_EQ(machines[0]["moved_during_a_job"], "throughput -12 %, passes 9 %");
    EXPECT_EQ(machines[1]["label"], "n1");
    EXPECT_EQ(machines[1]["host"], "n1.cluster");
    EXPECT_EQ(machines[1]["group"], "Model A");
    EXPECT_EQ(machines[1]["reference"], "median");
    EXPECT_EQ(machines[1]["reference_score"], 100.0);
    EXPECT_EQ(machines[1]["previous"], nullptr);
    EXPECT_EQ(machines[1]["reasons"], nlohmann::json::array());
    EXPECT_EQ(machines[1]["moved_during_a_job"], nullptr);
    EXPECT_EQ(machines[3]["verdict"], "superseded");
    EXPECT_EQ(machines[3]["superseded_by"], entries[1].file_name);
    // A superseded file is not judged, so it has no reference; null says so where a number would
    // suggest a comparison.
    EXPECT_EQ(machines[3]["reference"], nullptr);
    EXPECT_EQ(machines[4]["label"], "results/broken.json");
    EXPECT_EQ(machines[4]["verdict"], "unusable");
    EXPECT_EQ(machines[4]["score"], nullptr);
    // The braces make this a JSON array with one string, matching the shape of reasons for the
    // other files.
    EXPECT_EQ(machines[4]["reasons"], nlohmann::json({"not a JSON document"}));
    // Even the unusable file has these keys, null where there is no value, so a script can read
    // them without testing for each.
    for (const nlohmann::json& machine : machines) {
        for (const char* key :
             {"label", "node", "host", "file", "group", "reference", "score", "reference_score",
              "ratio", "previous", "verdict", "fails", "reasons", "history", "usual", "trend"}) {
            EXPECT_TRUE(machine.contains(key)) << key;
        }
    }
}

// Most machines of a group below their own earlier results together is a change of the fleet
// (firmware, microcode, a kernel): they get fleet-shift, which fails but is not drained, and
// the shift is named once. A machine that fell further than its group did stays
// below-previous; half a group, or fewer than three machines, is no shift; the verdicts against
// the group's reference stay as they are; another group is judged on its own.
TEST(FleetVerdicts, AGroupThatMovesTogetherIsAFleetShiftNotSlowNodes) {
    // A shift needs more than half of at least three compared machines. In the third case 40 is
    // only about two thirds of the 62 to 65 the others kept, too far to be explained by the
    // group's move. In the last, --fail-below is on as well, and 40 against a median near 63 is
    // reported as below.
    const struct {
        const char* name;
        std::vector<double> model_a; // scores now, each against an earlier 100
        std::vector<std::string> verdicts;
        std::size_t shifts;
        double fail_below;
    } cases[] = {
        {"all moved", {62, 60, 64}, {"fleet-shift", "fleet-shift", "fleet-shift"}, 1, 0.0},
        {"most moved, one did not",
         {62, 60, 64, 100},
         {"fleet-shift", "fleet-shift", "fleet-shift", "pass"},
         1,
         0.0},
        {"one fell further than its group",
         {62, 64, 40, 65},
         {"fleet-shift", "fleet-shift", "below-previous", "fleet-shift"},
         1,
         0.0},
        {"half is no shift",
         {60, 60, 100, 100},
         {"below-previous", "below-previous", "pass", "pass"},
         0,
         0.0},
        {"two are too few", {60, 60}, {"below-previous", "below-previous"}, 0, 0.0},
        {"below the group's median stays below",
         {62, 64, 40, 65},
         {"fleet-shift", "fleet-shift", "below", "fleet-shift"},
         1,
         0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fleet_entry> entries, previous;
        for (std::size_t i = 0; i < c.model_a.size(); ++i) {
            std::string name = "a";
            name += std::to_string(i + 1);
            entries.push_back(node(name, c.model_a[i], "2026-12-17T10:00:00Z"));
            previous.push_back(node(name, 100.0, "2026-11-17T10:00:00Z"));
        }
        // Another model, of which one machine fell alone: its own below-previous.
        for (const double score : {100.0, 99.0, 50.0}) {
            std::string name = "b";
            // Numbered by the size of the whole fleet, so the names go on from Model A's and stay
            // unique.
            name += std::to_string(entries.size());
            entries.push_back(node(name, score, "2026-12-17T10:00:00Z", "Model B"));
            previous.push_back(node(name, 100.0, "2026-11-17T10:00:00Z", "Model B"));
        }
        fleet_settings settings;
        settings.previous_given = true;
        settings.fail_below_previous = 0.9;
        settings.fail_below = c.fail_below;
        const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);
        std::vector<std::string> verdicts;
        for (std::size_t i = 0; i < c.model_a.size(); ++i) {
            verdicts.push_back(verdict_name(verdict_named(summary, entries[i].file_name).verdict));
        }
        EXPECT_EQ(verdicts, c.verdicts);
        // Against its group's median too, when --fail-below asks.
        EXPECT_EQ(verdict_name(verdict_named(summary, entries.back().file_name).verdict),
                  std::string(c.fail_below > 0.0 ? "below" : "below-previous"));
        ASSERT_EQ(summary.verdicts.shifts.size(), c.shifts);
        // Holds in the cases without a shift too, since the last Model B machine fails in each of
        // them.
        EXPECT_TRUE(summary.verdicts.failed);
        const std::string table = fleet_text_table(summary);
        if (c.shifts == 0) {
            EXPECT_EQ(table.find("Fleet shift"), std::string::npos);
            continue;
        }
        const fleet_shift& shift = summary.verdicts.shifts[0];
        EXPECT_EQ(summary.verdicts.groups.at(shift.group).name, "Model A");
        // Counts the Model A machines that had an earlier result to compare with, including those
        // that did not move; Model B is not in it.
        EXPECT_EQ(shift.compared, c.model_a.size());
        const machine_verdict& first = verdict_named(summary, entries[0].file_name);
        EXPECT_TRUE(first.fails);
        // rfind with position 0 tests whether the text starts with these words. Each case that has
        // a shift begins with a score of 62 against 100, hence the ratio 0.62.
        EXPECT_EQ(first.reasons.at(0).rfind("ratio 0.62 to its earlier result, but most of its "
                                            "group moved with it (",
                                            0),
                  0u)
            << first.reasons.at(0);
        // The shift's line comes second, right under the report's first line.
        const std::size_t second_line = table.find('\n') + 1;
        // 22 is the length of "Fleet shift in Model A"; change both together.
        EXPECT_EQ(table.compare(second_line, 22, "Fleet shift in Model A"), 0) << table;
        const nlohmann::json document = nlohmann::json::parse(fleet_verdict_json(summary, ""));
        EXPECT_EQ(document["shifts"][0]["group"], "Model A");
        EXPECT_EQ(document["shifts"][0]["moved"], shift.moved);
        // Counting Model A's expected verdicts is enough, as no Model B machine gets fleet-shift.
        EXPECT_EQ(document["counts"]["fleet-shift"],
                  std::count(c.verdicts.begin(), c.verdicts.end(), "fleet-shift"));
        EXPECT_NE(fleet_metrics_text(summary).find(
                      "morvanic_benchmark_fleet_shift_ratio{group=\"Model A\""),
                  std::string::npos);
    }
}

// Each rule is counted and named on its own summary line: machines below their earlier result
// are not counted as below the reference (whose ratios are near 1).
TEST(FleetVerdicts, TheSummaryCountsEachRuleOnItsOwnLine) {
    std::vector<fleet_entry> entries, previous;
    // n1 and n2 below their earlier results (half the group: no shift), n5 ran 1 thread.
    for (const double score : {98.0, 100.0, 104.0, 101.0, 100.0}) {
        std::string name = "n";
        name += std::to_string(entries.size() + 1);
        entries.push_back(node(name, score, "2026-12-17T10:00:00Z"));
        // The entry has already been added here, so a size of 1 or 2 means n1 or n2. Above, the
        // name is built before the addition and therefore needs the + 1.
        previous.push_back(node(name, entries.size() <= 2 ? 130.0 : 100.0, "2026-11-17T10:00:00Z"));
    }
    entries[4].settings.thread_count = 1;
    fleet_settings settings;
    settings.previous_given = true;
    settings.fail_below = 0.8;
    settings.fail_below_previous = 0.9;
    settings.grouping = fleet_grouping::none;
    const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);
    const std::string table = fleet_text_table(summary);
    EXPECT_NE(table.find("Validation: fail below 0.8 x the reference overall result: 0 machines "
                         "below\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("Validation: fail below 0.9 x the machine's own earlier overall result: "
                         "2 machines below, 0 more moved with a fleet shift\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("Validation: 1 machine fails as not comparable"), std::string::npos);
    const std::string page = fleet_html_page(summary);
    EXPECT_NE(page.find("a machine fails below 0.8 x the reference overall result: none fails."),
              std::string::npos);
    // The page names the failing machines beside their number, and n5 is not among them, as it
    // fails for its settings and not for its score.
    EXPECT_NE(page.find("a machine fails below 0.9 x its own earlier overall result: 2 fail (n1, "
                        "n2)."),
              std::string::npos);
}

// Both checks against the past together: the fleet shift is found against the earlier result
// only. A machine below both its earlier result and its usual score is judged by the earlier
// result first (so it moved with the fleet); one that fell a month before its group is below
// its usual score alone, and stays below-history, failing and counted on its own line.
TEST(FleetVerdicts, AFleetShiftSparesOnlyMachinesBelowTheirEarlierResult) {
    std::vector<fleet_entry> entries, previous;
    // a1 to a3 dropped since November, to between 0.60 and 0.64. a4 had already dropped to 66 in
    // November: 65 / 66 = 0.98 passes against its earlier result, while its usual score, the
    // middle of 100, 100 and 66, is 100 and gives 0.65.
    for (const double score : {62.0, 60.0, 64.0, 65.0}) {
        std::string name = "a";
        name += std::to_string(entries.size() + 1);
        entries.push_back(node(name, score, "2026-12-17T10:00:00Z"));
        previous.push_back(node(name, 100.0, "2026-09-17T10:00:00Z"));
        previous.push_back(node(name, 100.0, "2026-10-17T10:00:00Z"));
        previous.push_back(node(name, entries.size() == 4 ? 66.0 : 100.0, "2026-11-17T10:00:00Z"));
    }
    fleet_settings settings;
    settings.previous_given = true;
    settings.fail_below_previous = 0.9;
    settings.fail_below_history = 0.9;
    const fleet_summary summary = summarize_fleet(entries, settings, {}, previous);
    std::vector<std::string> verdicts;
    for (const fleet_entry& entry : entries) {
        verdicts.push_back(verdict_name(verdict_named(summary, entry.file_name).verdict));
    }
    EXPECT_EQ(verdicts, (std::vector<std::string>{"fleet-shift", "fleet-shift", "fleet-shift",
                                                  "below-history"}));
    ASSERT_EQ(summary.verdicts.shifts.size(), 1u);
    // Three of the four machines moved, which is most of the group. a4 is compared but not among
    // them.
    EXPECT_EQ(summary.verdicts.shifts[0].moved, 3u);
    EXPECT_TRUE(verdict_named(summary, entries[3].file_name).fails);
    EXPECT_TRUE(summary.verdicts.failed);
    const std::string table = fleet_text_table(summary);
    // Machines that moved with the shift are listed apart from those below, so none is counted
    // twice on this line.
    EXPECT_NE(table.find("Validation: fail below 0.9 x the machine's own earlier overall result: "
                         "0 machines below, 3 more moved with a fleet shift\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("Validation: fail below 0.9 x the machine's usual overall result: 1 "
                         "machine below\n"),
              std::string::npos)
        << table;
    EXPECT_NE(fleet_html_page(summary).find(
                  "a machine fails below 0.9 x its usual overall result: 1 fails (a4)."),
              std::string::npos);
    const nlohmann::json document = nlohmann::json::parse(fleet_verdict_json(summary, ""));
    EXPECT_EQ(document["counts"]["fleet-shift"], 3);
    EXPECT_EQ(document["counts"]["below-history"], 1);
}

// What an operator trips on: a processor name padded with spaces is one group with the name
// trimmed; a long group name cut in the attention table keeps the architecture a fleet of two
// adds; a fleet of one machine is not "All 1 machines".
TEST(FleetVerdicts, GroupNamesAreTrimmedAndKeepTheirArchitectureWhenCut) {
    const std::string long_model = "Vendor Processor Family With A Very Long Marketing Name 9999";
    // The padded names must fall into one group with the plain one, and the Arm machine is there
    // to make the architecture part of the name. x1 has 50 against the median 100 and so gets a
    // row in the attention table.
    std::vector<fleet_entry> entries = {
        node("x1", 50.0, "t", long_model + "   "), node("x2", 100.0, "t", long_model),
        node("x3", 101.0, "t", "  " + long_model), node("arm", 80.0, "t", "Neoverse-N1")};
    entries[3].settings.architecture = "aarch64";
    fleet_settings settings;
    settings.fail_below = 0.8;
    const fleet_summary summary = summarize_fleet(entries, settings);
    ASSERT_EQ(summary.verdicts.groups.size(), 2u);
    EXPECT_EQ(summary.verdicts.groups[0].name, long_model + " (x86-64)");
    const std::string table = fleet_text_table(summary);
    // The newline in front anchors the search to the start of a row, so x1 in running text does
    // not match. row is the position of that newline, hence the + 1 and - 1 when the line is cut
    // out.
    const std::size_t row = table.find("\nx1 ");
    ASSERT_NE(row, std::string::npos) << table;
    const std::string line = table.substr(row + 1, table.find('\n', row + 1) - row - 1);
    // The ellipsis comes before the architecture: the model's name is shortened and the suffix
    // kept, since the suffix is what tells two groups with the same beginning apart.
    EXPECT_NE(line.find("… (x86-64)"), std::string::npos) << line;

    const std::vector<fleet_entry> one = {node("solo", 100.0, "t")};
    fleet_settings lenient;
    const std::string alone = fleet_text_table(summarize_fleet(one, lenient));
    EXPECT_NE(alone.find("No machine needs attention: the one machine ran comparable settings, "
                         "it is not a slow outlier"),
              std::string::npos)
        << alone;
}

// An Arm machine among x86-64 ones: no headline figure or kernel statistic pools the two.
// Pooled, the reference would be the median of both and the Arm machine slow on every kernel.
TEST(FleetVerdicts, NoFigurePoolsTwoArchitectures) {
    std::vector<fleet_entry> entries;
    // The kernel rates follow the overall score, 980 to 1020 on the x86-64 machines and 300 on the
    // Arm one, so pooling would mark the Arm machine as slow in each kernel filled here.
    for (const double overall : {100.0, 102.0, 98.0, 30.0}) {
        std::string name = "m";
        name += std::to_string(entries.size() + 1);
        entries.push_back(node(name, overall, "t", overall == 30.0 ? "Neoverse-N1" : "Model A"));
        fleet_job job;
        job.type = "Single core";
        job.build_variant = "Optimized";
        for (double& rate : job.rates) {
            rate = 10.0 * overall;
        }
        entries.back().jobs.push_back(job);
    }
    entries[3].settings.architecture = "aarch64";
    // The first pass has four machines, the second 27 x86-64 ones and still a single Arm machine,
    // so both ways of drawing are tested with an architecture that has just one member.
    for (const std::size_t extra : {0u, 24u}) { // drawn one by one, and as distributions
        SCOPED_TRACE(extra);
        std::vector<fleet_entry> fleet = entries;
        for (std::size_t i = 0; i < extra; ++i) {
            // i % 3 picks among the x86-64 entries only, and the copy brings its jobs along.
            fleet.push_back(entries[i % 3]);
            std::string name = "x";
            name += std::to_string(i);
            // Without a new node name the copies would count as further files of m1 to m3 and be
            // superseded. The file name stays that of the original, so verdicts cannot be looked
            // up by file in this test.
            fleet.back().label = fleet.back().node = name;
        }
        fleet_settings settings;
        const fleet_summary summary = summarize_fleet(fleet, settings);
        ASSERT_EQ(summary.architectures.size(), 2u);
        EXPECT_EQ(summary.architectures[1].architecture, "aarch64");
        EXPECT_DOUBLE_EQ(summary.architectures[1].median_overall, 30.0);
        // With two architectures there is no reference for the whole fleet. It is not a number, so
        // it cannot be mistaken for a score; the medians are held per architecture.
        EXPECT_TRUE(std::isnan(summary.reference_overall));
        // The Arm machine is no outlier of the x86-64 machines' rates, nor of its own.
        for (const architecture_figures& figures : summary.architectures) {
            for (const kernel_spread& spread : figures.kernels) {
                EXPECT_TRUE(spread.outliers.empty()) << figures.architecture;
            }
        }
        const std::string table = fleet_text_table(summary);
        EXPECT_NE(table.find("Reference: the median of each group; no figure pools two "
                             "architectures: x86-64 ("),
                  std::string::npos)
            << table;
        EXPECT_NE(table.find("aarch64 (1 machine): overall result 30.0"), std::string::npos);
        EXPECT_NE(table.find("job over the x86-64 machines\n"), std::string::npos);
        EXPECT_NE(table.find("job over the aarch64 machines\n"), std::string::npos);
        // "slow:" introduces outliers in the report, so its absence shows that the text agrees
        // with the empty outlier lists checked above.
        EXPECT_EQ(table.find("slow:"), std::string::npos) << table;
        const std::string page = fleet_html_page(summary);
        EXPECT_EQ(page.find("slow:"), std::string::npos);
        // The heading per architecture is expected only in the larger fleet, where the rates are
        // drawn as distributions.
        if (extra > 0) {
            EXPECT_NE(page.find("Kernel rates in MFLOPS, logarithmic, aarch64"), std::string::npos);
        }
    }
}
