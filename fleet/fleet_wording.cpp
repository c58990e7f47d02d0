/*
 * Turns the judged fleet into short English texts: names, headlines, reasons and notes. A
 * machine's verdict reasons, its trend and the conditions of its run are joined into one list, the
 * lists become ordered attention rows, and the headline is counted from those rows. Separately, a
 * table of fact columns is split into facts the whole fleet shares and facts that differ. Nothing
 * here judges a machine or changes the summary. Rows and facts hold pointers into the summary and
 * the column table, so the summary must outlive the rows made from it.
 */
#include "fleet/fleet_wording.h"

#include "benchmark/statistics.h"
#include "fleet/svg_chart.h"
#include "records/display_width.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

std::string short_label(const fleet_entry& entry) {
    return cut_to_width(entry.label, MOST_TEXT_COLUMNS);
}

// Shortens the processor or partition part of the name and keeps the architecture suffix whole,
// because two groups of a mixed fleet can differ in that suffix alone.
std::string short_group_name(const fleet_group& group) {
    // The suffix can only be split off when the name really is the plain name with something after
    // it. Otherwise the whole name is cut as one text.
    if (group.name.size() <= group.plain_name.size() ||
        group.name.compare(0, group.plain_name.size(), group.plain_name) != 0) {
        return cut_to_width(group.name, MOST_TEXT_COLUMNS);
    }
    // The plain name keeps at least 8 columns even beside a very wide suffix, so the result can
    // then exceed MOST_TEXT_COLUMNS. Were the limit 40, a suffix of 10 columns would leave 30, and
    // one of 35 would leave 8. Comparing before subtracting keeps the difference from dropping
    // below that floor.
    const std::string architecture = group.name.substr(group.plain_name.size());
    const std::size_t room = MOST_TEXT_COLUMNS > display_width(architecture) + 8
                                 ? MOST_TEXT_COLUMNS - display_width(architecture)
                                 : 8;
    return cut_to_width(group.plain_name, room) + architecture;
}

// The form for the middle of a sentence; measure_heading gives the same words with a capital. The
// switch has no default, so a compiler that warns about unhandled enumerators can point out a new
// measure, which would otherwise read as the overall result.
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

const char* measure_heading(fleet_measure measure) {
    switch (measure) {
    case fleet_measure::optimized:
        return "Optimized score";
    case fleet_measure::manual:
        return "Manual score";
    case fleet_measure::overall:
        break;
    }
    return "Overall result";
}

// Words the good outcome without checking it: the caller must already know that no machine fails,
// none is a slow outlier and every file was used. Only the thresholds that were given are named.
std::string all_pass_line(const fleet_summary& summary) {
    const fleet_settings& settings = summary.settings;
    const std::size_t machines = summary.machines.size();
    const std::string count = std::to_string(machines);
    // "All 1 machines pass" reads as a slip: one machine is named as one.
    const std::string none_is = machines == 1 ? " it is not" : " none is";
    // Each threshold adds a clause that begins with none_is and ends in a comma, and the closing
    // clause follows the last one. With only fail_below set, several machines read "none is below
    // ... x its reference, none is a slow outlier and every file was used."
    if (settings.fail_below > 0.0 || settings.fail_below_previous > 0.0 ||
        settings.fail_below_history > 0.0) {
        std::string rule;
        if (settings.fail_below > 0.0) {
            rule += none_is + " below " + ratio_text(settings.fail_below) + " x its reference,";
        }
        if (settings.fail_below_previous > 0.0) {
            rule += none_is + " below " + ratio_text(settings.fail_below_previous) +
                    " x its earlier result,";
        }
        if (settings.fail_below_history > 0.0) {
            rule += none_is + " below " + ratio_text(settings.fail_below_history) +
                    " x its usual score,";
        }
        return (machines == 1 ? std::string("The one machine passes:")
                              : "All " + count + " machines pass:") +
               rule + none_is + " a slow outlier and every file was used.";
    }
    // Without a threshold nothing was validated, so the sentence avoids the word "pass" and says
    // why.
    return (machines == 1 ? std::string("No machine needs attention: the one machine ran")
                          : "No machine needs attention: all " + count + " ran") +
           " comparable settings," + none_is +
           " a slow outlier and every file was used (no --fail-below was given, so none was "
           "validated).";
}

namespace {

bool any_group_judged_by(const fleet_summary& summary, reference_kind kind) {
    const std::vector<fleet_group>& groups = summary.verdicts.groups;
    return std::any_of(groups.begin(), groups.end(),
                       [&](const fleet_group& group) { return group.reference == kind; });
}

} // namespace

// A baseline is named only if at least one group was judged by it; giving the option is not
// enough, since the baseline is the reference of its own group alone.
std::string reference_name(const fleet_summary& summary) {
    const fleet_entry* baseline = summary.settings.baseline;
    if (baseline != nullptr && any_group_judged_by(summary, reference_kind::baseline)) {
        return "the baseline " + short_label(*baseline) + " (" +
               cut_to_width(baseline->file_name, MOST_TEXT_COLUMNS) + ")";
    }
    if (summary.verdicts.groups.size() == 1 &&
        summary.verdicts.groups[0].reference == reference_kind::entry) {
        return "the group's entry of the reference file";
    }
    return "the fleet median";
}

std::string architecture_medians(const fleet_summary& summary) {
    std::vector<std::string> parts;
    for (const architecture_figures& figures : summary.architectures) {
        parts.push_back(figures.architecture + " (" + std::to_string(figures.machines) +
                        (figures.machines == 1 ? " machine" : " machines") + "): overall result " +
                        value_text(figures.median_overall) + ", optimized score " +
                        value_text(figures.median_optimized));
    }
    return joined(parts, "; ");
}

// Says which groups each given reference reached, so that a group that fell back to its own median
// is noticed. Empty when neither a baseline nor a reference file was given.
std::string reference_coverage(const fleet_summary& summary) {
    if (summary.settings.baseline == nullptr && summary.settings.reference == nullptr) {
        return "";
    }
    std::vector<std::string> by_kind[3];
    for (const fleet_group& group : summary.verdicts.groups) {
        // The index is also the position in words below, so the two orders must stay the same.
        // Whatever is neither baseline nor entry falls into the last slot.
        const int kind = group.reference == reference_kind::baseline ? 0
                         : group.reference == reference_kind::entry  ? 1
                                                                     : 2;
        by_kind[kind].push_back(cut_to_width(group.name, MOST_TEXT_COLUMNS));
    }
    const char* const words[3] = {"by the baseline: ", "by its entry of the reference file: ",
                                  "by its own median (no entry): "};
    std::vector<std::string> parts;
    // A kind whose option was not given is left out, while a given one that reached nothing is
    // shown as "no group". With a baseline only, group A judged by it and B not, the text is
    // "Groups judged by the baseline: A; by its own median (no entry): B".
    for (int kind = 0; kind < 3; ++kind) {
        if (kind == 0 && summary.settings.baseline == nullptr) {
            continue;
        }
        if (kind == 1 && summary.settings.reference == nullptr) {
            continue;
        }
        parts.push_back(words[kind] + (by_kind[kind].empty() ? std::string("no group")
                                                             : joined(by_kind[kind], ", ")));
    }
    return "Groups judged " + joined(parts, "; ");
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

// Turns yyyy-mm-ddThh:mm:ssZ into yyyy-mm-dd hh:mm. Only the length and the two letters are
// checked; a text of another form is returned unchanged rather than cut in the wrong places.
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

namespace {

// "label rate, label rate" of the outliers from first in order, at most MOST_OUTLIERS_NAMED.
template <typename Iterator> std::string named_rates(Iterator first, Iterator last) {
    std::string text;
    std::size_t count = 0;
    // The loop runs to the end even after the last name is written, because the full count is
    // needed for the "and N more" part. With a limit of 3, five outliers would give three names
    // and "and 2 more".
    for (Iterator i = first; i != last; ++i, ++count) {
        if (count < MOST_OUTLIERS_NAMED) {
            text += (count > 0 ? ", " : "") + short_label(*i->first) + " " + value_text(i->second);
        }
    }
    if (count > MOST_OUTLIERS_NAMED) {
        text += " and " + std::to_string(count - MOST_OUTLIERS_NAMED) + " more";
    }
    return text;
}

// Adds a plain "s", so the word must be a singular that takes one: 1 gives "1 thread", 0 and 2
// give "0 threads" and "2 threads".
std::string plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace

// Puts the most extreme outlier first on both sides, so the ones dropped by the name limit are
// those nearest the median. With a median of 10 and outliers 4, 6, 15 and 18, the slow list reads
// 4, 6 and the fast list 18, 15.
std::string outlier_names(const kernel_spread& spread) {
    // The outliers are lowest first: the slow ones from the start, the fast ones from the end.
    const auto fast_begin =
        std::find_if(spread.outliers.begin(), spread.outliers.end(),
                     [&](const auto& outlier) { return outlier.second > spread.median; });
    std::string text;
    if (fast_begin != spread.outliers.begin()) {
        text += "slow: " + named_rates(spread.outliers.begin(), fast_begin);
    }
    if (fast_begin != spread.outliers.end()) {
        // A reverse iterator made from fast_begin refers to the element before it, so the backward
        // walk still includes fast_begin itself and stops short of the slow ones.
        text += (text.empty() ? "" : "; ") + std::string("fast: ") +
                named_rates(spread.outliers.rbegin(), std::make_reverse_iterator(fast_begin));
    }
    return text;
}

// Takes a share, not a percentage: 0.876 gives "88 %". NaN and infinity give "-".
std::string percent_text(double share) {
    if (!std::isfinite(share)) {
        return "-";
    }
    char text[32];
    // The clamp bounds the digits: at most 1e6 times 100 is printed, which fits the buffer. It
    // must come after the finiteness test, since NaN has no place in a range.
    std::snprintf(text, sizeof text, "%.0f %%", std::clamp(share, -1e6, 1e6) * 100.0);
    return text;
}

// Like percent_text, but always signed, so a rise and a fall can be told apart: 0.05 gives "+5 %"
// and -0.12 gives "-12 %".
std::string change_text(double change) {
    if (!std::isfinite(change)) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.0f %%", std::clamp(change, -1e6, 1e6) * 100.0);
    return text;
}

// The separator depends on whether any text has been written yet, so empty parts at the start
// leave no trace, while a later empty part still gets its separator. Callers that want no gaps
// must leave empty parts out.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// The table cell form of the last two measurements in condition_notes. It uses the same limits, so
// change both together or the cell and the notes will disagree. A value exactly at its limit is
// not reported.
std::string moved_during_a_job(const fleet_entry& e) {
    std::vector<std::string> parts;
    if (std::fabs(e.throughput_change) > LARGEST_THROUGHPUT_DRIFT) {
        parts.push_back("throughput " + change_text(e.throughput_change));
    }
    if (e.pass_disagreement > LARGEST_PASS_DISAGREEMENT) {
        parts.push_back("passes " + percent_text(e.pass_disagreement));
    }
    return joined(parts, ", ");
}

// Collects what was unusual about the run itself, whatever the verdict. An empty list means
// nothing crossed its limit.
std::vector<std::string> condition_notes(const fleet_summary& summary, const fleet_entry& entry,
                                         bool with_warnings) {
    std::vector<std::string> notes;
    // A count of 0 means unknown, on the machine's side or the fleet's, and an unknown count is
    // never reported as a difference.
    if (entry.threads > 0 && summary.usual_threads > 0 && entry.threads != summary.usual_threads) {
        notes.push_back(plural(entry.threads, "thread") + " where most ran " +
                        std::to_string(summary.usual_threads));
    }
    if (entry.logical_processors > 0 && summary.usual_logical_processors > 0 &&
        entry.logical_processors != summary.usual_logical_processors) {
        notes.push_back(plural(entry.logical_processors, "logical processor") +
                        " where most have " + std::to_string(summary.usual_logical_processors));
    }
    if (entry.processor_share < LOW_PROCESSOR_SHARE) {
        notes.push_back("processor share " + percent_text(entry.processor_share));
    }
    // Drops count as much as rises, hence the absolute value. Here the limit itself is already
    // notable, unlike the two throughput limits below.
    if (std::fabs(entry.speed_change) >= NOTABLE_SPEED_CHANGE) {
        notes.push_back("speed changed " + change_text(entry.speed_change) + " during a job");
    }
    if (std::fabs(entry.throughput_change) > LARGEST_THROUGHPUT_DRIFT) {
        notes.push_back("throughput changed " + change_text(entry.throughput_change) +
                        " during a job");
    }
    if (entry.pass_disagreement > LARGEST_PASS_DISAGREEMENT) {
        notes.push_back("passes of two jobs differ " + percent_text(entry.pass_disagreement) +
                        " in shape: the machine moved during a job");
    }
    if (with_warnings && !entry.warnings.empty()) {
        notes.push_back("warnings: " + warning_kinds(entry));
    }
    return notes;
}

// The order is fixed: why the verdict fell, then the trend over earlier results, then the
// conditions of the run. Warnings are left out here. The machine must have an entry, which is read
// without a check.
std::vector<std::string> machine_reasons(const fleet_summary& summary,
                                         const machine_standing& machine) {
    const machine_verdict& verdict = verdict_of(summary, machine);
    std::vector<std::string> reasons = verdict.reasons;
    if (verdict.history) {
        if (std::string trend = trend_in_words(*verdict.history); !trend.empty()) {
            reasons.push_back("trend " + std::move(trend));
        }
    }
    for (std::string& note : condition_notes(summary, *machine.entry, false)) {
        reasons.push_back(std::move(note));
    }
    return reasons;
}

// Builds the rows in order of urgency: failing machines, other verdicts than pass, passing but
// slow outliers, and last the files that stand for no counted machine. The conditions of the first
// three passes exclude one another, so a machine gets one row at most from them. Fast outliers get
// none.
std::vector<attention_row> attention_rows(const fleet_summary& summary) {
    std::vector<attention_row> rows;
    const auto add_machine = [&](const machine_standing& machine, std::string word) {
        attention_row row;
        row.machine = &machine;
        row.verdict = &verdict_of(summary, machine);
        row.word = std::move(word);
        row.reasons = machine_reasons(summary, machine);
        rows.push_back(std::move(row));
    };
    const auto word_of = [](const machine_verdict& verdict) {
        return std::string(verdict_name(verdict.verdict)) + (verdict.fails ? " (fails)" : "");
    };
    for (const machine_standing& machine : summary.machines) {
        if (verdict_of(summary, machine).fails) {
            add_machine(machine, word_of(verdict_of(summary, machine)));
        }
    }
    for (const machine_standing& machine : summary.machines) {
        const machine_verdict& verdict = verdict_of(summary, machine);
        if (!verdict.fails && verdict.verdict != verdict_kind::pass) {
            add_machine(machine, word_of(verdict));
        }
    }
    for (const machine_standing& machine : summary.machines) {
        const machine_verdict& verdict = verdict_of(summary, machine);
        if (!verdict.fails && verdict.verdict == verdict_kind::pass && verdict.outlier &&
            verdict.slow) {
            // The verdict here is "pass", which would not explain the row, so the word names the
            // outlier instead.
            add_machine(machine, "slow outlier");
        }
    }
    for (const machine_verdict& verdict : summary.verdicts.machines) {
        // These files are taken from the verdicts, not from the machines, so the row's machine is
        // not set and readers must allow for that. Only the verdict's own reasons apply, as an
        // unusable file has no entry to take conditions from. A file that fails is still listed
        // here, marked "(fails)" by its word.
        if (verdict.entry == nullptr || verdict.verdict == verdict_kind::superseded) {
            attention_row row;
            row.verdict = &verdict;
            row.word = word_of(verdict);
            row.reasons = verdict.reasons;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

namespace {

std::string number_or_blank(int value) {
    return value > 0 ? std::to_string(value) : "";
}

// The order here is the order of the facts in split_facts. A value that is unremarkable or unknown
// is given as an empty text, which matters there: processor shares that vary slightly but are not
// low all become blank and so count as equal. The table lives as long as the program, so pointers
// to its columns stay valid.
const fact_column fact_columns[] = {
    {"Processor", [](const fleet_summary&, const fleet_entry& e) { return e.processor; }},
    {"Operating system",
     [](const fleet_summary&, const fleet_entry& e) { return e.operating_system; }},
    {"ISA level", [](const fleet_summary&, const fleet_entry& e) { return e.isa_level; }, true},
    {"Version", [](const fleet_summary&, const fleet_entry& e) { return e.program_version; }, true},
    {"Verification", [](const fleet_summary&, const fleet_entry& e) { return e.verification; }},
    {"Threads",
     [](const fleet_summary&, const fleet_entry& e) { return number_or_blank(e.threads); }},
    {"Logical processors",
     [](const fleet_summary&, const fleet_entry& e) {
         return number_or_blank(e.logical_processors);
     }},
    {"Processor share",
     [](const fleet_summary&, const fleet_entry& e) {
         return e.processor_share < LOW_PROCESSOR_SHARE ? percent_text(e.processor_share)
                                                        : std::string();
     },
     true},
    {"Speed change",
     [](const fleet_summary&, const fleet_entry& e) {
         return std::fabs(e.speed_change) >= NOTABLE_SPEED_CHANGE ? change_text(e.speed_change)
                                                                  : std::string();
     },
     true},
    {"Moved during a job",
     [](const fleet_summary&, const fleet_entry& e) { return moved_during_a_job(e); }, true},
    {"Warnings", [](const fleet_summary&, const fleet_entry& e) { return warning_kinds(e); }},
};

} // namespace

// Sorts the columns by comparing each machine's text with the first machine's. Threads of 8, 8 and
// 16 make the column differing; 8, 8 and 8 make it shared, stored once as "8". A column that is
// blank for the whole fleet appears in neither list, and so does every column when there are no
// machines.
fleet_facts split_facts(const fleet_summary& summary) {
    fleet_facts facts;
    for (const fact_column& column : fact_columns) {
        std::string first;
        bool same = true;
        for (std::size_t i = 0; i < summary.machines.size() && same; ++i) {
            std::string value = column.value(summary, *summary.machines[i].entry);
            if (i == 0) {
                first = std::move(value);
            } else {
                // The loop condition tests this flag, so the first difference ends the comparison.
                same = value == first;
            }
        }
        if (!same) {
            facts.differing.push_back(&column);
        } else if (!first.empty()) {
            facts.shared.emplace_back(&column, first);
        }
    }
    return facts;
}

// Expects the rows of attention_rows for the same summary. With 12 machines and three rows of
// which one fails, it gives "1 of 12 machines fails; 2 more need a look."
std::string attention_headline(const fleet_summary& summary,
                               const std::vector<attention_row>& rows) {
    std::size_t failing = 0;
    for (const attention_row& row : rows) {
        failing += row.verdict->fails ? 1 : 0;
    }
    const std::size_t others = rows.size() - failing;
    // The noun follows the size of the fleet and the verb the number that fail, so they can differ
    // in number.
    std::string text = std::to_string(failing) + " of " + std::to_string(summary.machines.size()) +
                       " machine" + (summary.machines.size() == 1 ? "" : "s") + " fail" +
                       (failing == 1 ? "s" : "");
    if (others > 0) {
        // "more" only makes sense after some failures: without any, the text is "0 of 12 machines
        // fail; 2 need a look."
        text += "; " + std::to_string(others) + (failing > 0 ? " more" : "") +
                (others == 1 ? " needs" : " need") + " a look";
    }
    return text + ".";
}
