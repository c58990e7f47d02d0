#pragma once
// The words that the fleet page and its text twin share: names of the measures, the
// reference, the rules, and the short forms of times and warnings.

#include "fleet/fleet_statistics.h"

#include <string>

// Texts from files shown in a list, a chart or a table cell are cut to this many columns
// (display width; East Asian wide characters count two), ending in "…"; the full text stays
// in the page's hover text.
constexpr std::size_t MOST_TEXT_COLUMNS = 40;

// The machine's label cut to MOST_TEXT_COLUMNS; as it is, not yet made safe.
std::string short_label(const fleet_entry& entry);

// The line that says nothing needs attention, e.g. "All 40 machines pass: ...".
std::string all_pass_line(const fleet_summary& summary);

// The group's name cut to MOST_TEXT_COLUMNS, keeping the architecture a fleet of several
// adds at its end; as it is, not yet made safe.
std::string short_group_name(const fleet_group& group);

// "Overall result", "Optimized score" or "Manual score", as a heading.
const char* measure_heading(fleet_measure measure);

// "overall result" or "optimized score".
const char* measure_name(fleet_measure measure);

// "the fleet median", "the baseline <label> (<file>)" (when it judged a group) or "the group's
// entry of the reference file"; texts as they are, not yet made safe.
std::string reference_name(const fleet_summary& summary);

// Each architecture's medians, e.g. "x86-64 (3 machines): overall result 99.0, optimized score
// 298; aarch64 (1 machine): overall result 80.0, optimized score 240".
std::string architecture_medians(const fleet_summary& summary);

// With --baseline or --reference, which groups each judged and which fell back to their own
// median, e.g. "Groups judged by the baseline: no group; by its own median (no entry): Xeon";
// empty without either. Texts as they are, not yet made safe.
std::string reference_coverage(const fleet_summary& summary);

// The outlier rule in words, e.g. "overall result more than 3 x 1.4826 x MAD from the median
// of the comparable machines".
std::string outlier_rule(const fleet_summary& summary);

// "2026-12-17T08:32:25Z" as "2026-12-17 08:32"; any other text as it is.
std::string short_time(const std::string& start_time);

// The outliers of a kernel, the slow ones first: "slow: label rate, label rate; fast: label
// rate", at most MOST_OUTLIERS_NAMED of each and then "and n more"; texts as they are, not yet
// made safe.
constexpr std::size_t MOST_OUTLIERS_NAMED = 10;
std::string outlier_names(const kernel_spread& spread);

// A machine's processor share is named when it is below this.
constexpr double LOW_PROCESSOR_SHARE = 0.9;
// A machine's speed change over a job is named when it is at least this much either way.
constexpr double NOTABLE_SPEED_CHANGE = 0.05;

// A machine or file that needs attention: one that fails, has a verdict other than a plain
// pass (not comparable, no previous result, superseded, unusable) or is a slow outlier.
struct attention_row {
    const machine_verdict* verdict = nullptr;
    const machine_standing* machine = nullptr; // null for a file that does not count
    std::string word;                          // "below (fails)", "slow outlier", ...
    // Why, in words, the weightiest first: the verdict's reasons, then the conditions of the
    // run that differ from the fleet's. Texts as they are, not yet made safe.
    std::vector<std::string> reasons;
};

// Why a machine got its verdict, in words: its verdict's reasons, then the conditions of its
// run that differ from the fleet's (condition_notes, its warnings being among the reasons).
std::vector<std::string> machine_reasons(const fleet_summary& summary,
                                         const machine_standing& machine);

// What needs attention, in this order: the machines that fail (in report order), the others
// whose verdict is not a plain pass, the slow outliers that pass, then the superseded and the
// unusable files.
std::vector<attention_row> attention_rows(const fleet_summary& summary);

// How many need attention, e.g. "75 of 300 machines fail; 2 more files need a look."
std::string attention_headline(const fleet_summary& summary,
                               const std::vector<attention_row>& rows);

// The conditions of a run that explain its score: its threads and logical processors where
// most machines have other numbers, a processor share below LOW_PROCESSOR_SHARE, a speed
// change of NOTABLE_SPEED_CHANGE or more and (with_warnings) its warnings by kind; empty when
// nothing stands out.
std::vector<std::string> condition_notes(const fleet_summary& summary, const fleet_entry& entry,
                                         bool with_warnings = true);

// What says the machine moved during a job beyond the steady noise of its measure:
// "throughput -12 %", "passes 9 %", both, or empty.
std::string moved_during_a_job(const fleet_entry& entry);

// "a, b and c" / "a; b" joins.
std::string joined(const std::vector<std::string>& parts, const char* separator);

// A share as a whole percentage, "62 %"; a change with its sign, "-20 %"; "-" when unknown.
std::string percent_text(double share);
std::string change_text(double change);

// "Single core, Optimized"; empty when the fleet has no job.
std::string kernel_job_name(const fleet_summary& summary);

// A fact about each machine, as shown in the facts table: its heading and its value for a
// machine (texts as they are, not yet made safe; empty where there is nothing to say).
struct fact_column {
    const char* heading;
    std::string (*value)(const fleet_summary& summary, const fleet_entry& entry);
    bool whole = false; // a short value that a page must not break at a hyphen or space
};

// The facts of the machines split in two: those every machine shares, stated once with their
// value (left out when the value is empty), and those that differ, one column each. The
// label, start time and file of each machine always differ and are not among them.
struct fleet_facts {
    std::vector<std::pair<const fact_column*, std::string>> shared;
    std::vector<const fact_column*> differing;
};
fleet_facts split_facts(const fleet_summary& summary);
