#include "fleet/fleet_wording.h"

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

const char* measure_name(fleet_measure measure) {
    return measure == fleet_measure::overall ? "overall result" : "optimized score";
}

std::string reference_name(const fleet_summary& summary) {
    const fleet_entry* baseline = summary.settings.baseline;
    if (baseline == nullptr) {
        return "the fleet median";
    }
    return "the baseline " + short_label(*baseline) + " (" +
           cut_to_width(baseline->file_name, MOST_TEXT_COLUMNS) + ")";
}

std::string outlier_rule(const fleet_summary& summary) {
    char text[160];
    std::snprintf(text, sizeof text, "%s more than %g x %g x MAD from the fleet median",
                  measure_name(summary.settings.measure), OUTLIER_DEVIATIONS,
                  MAD_TO_STANDARD_DEVIATION);
    return text;
}

std::string short_time(const std::string& start_time) {
    // yyyy-mm-ddThh:mm:ssZ
    if (start_time.size() == 20 && start_time[10] == 'T' && start_time[19] == 'Z') {
        return start_time.substr(0, 10) + " " + start_time.substr(11, 5);
    }
    return start_time;
}

namespace {

// The kind of a warning, from the words the program uses for it.
const char* warning_kind(const std::string& warning) {
    const std::pair<const char*, const char*> kinds[] = {
        {"speed changed", "drift"},
        {"steps of the suite's clock", "short time"},
        {"is not finite and positive", "bad rate"},
        {"contention", "contention"},
        {"busy", "contention"},
        {"load", "contention"},
    };
    for (const auto& [words, kind] : kinds) {
        if (warning.find(words) != std::string::npos) {
            return kind;
        }
    }
    return "other";
}

} // namespace

std::string warning_kinds(const fleet_entry& entry) {
    std::vector<std::pair<std::string, int>> counts; // in order of first appearance
    for (const std::string& warning : entry.warnings) {
        const std::string kind = warning_kind(warning);
        bool counted = false;
        for (auto& [name, count] : counts) {
            if (name == kind) {
                ++count;
                counted = true;
            }
        }
        if (!counted) {
            counts.emplace_back(kind, 1);
        }
    }
    std::string text;
    for (const auto& [name, count] : counts) {
        if (!text.empty()) {
            text += ", ";
        }
        text += name;
        if (count > 1) {
            text += " x" + std::to_string(count);
        }
    }
    return text;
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

std::string plural(int count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace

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
        text += (text.empty() ? "" : "; ") + std::string("fast: ") +
                named_rates(spread.outliers.rbegin(), std::make_reverse_iterator(fast_begin));
    }
    return text;
}

std::string percent_text(double share) {
    if (!std::isfinite(share)) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", std::clamp(share, -1e6, 1e6) * 100.0);
    return text;
}

std::string change_text(double change) {
    if (!std::isfinite(change)) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.0f %%", std::clamp(change, -1e6, 1e6) * 100.0);
    return text;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

std::string attention_word(const machine_standing& machine) {
    if (machine.below) {
        return "fails";
    }
    if (machine.outlier && machine.slow) {
        return "slow outlier";
    }
    return "";
}

std::vector<std::string> condition_notes(const fleet_summary& summary, const fleet_entry& entry) {
    std::vector<std::string> notes;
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
    if (std::fabs(entry.speed_change) >= NOTABLE_SPEED_CHANGE) {
        notes.push_back("speed changed " + change_text(entry.speed_change) + " during a job");
    }
    if (!entry.warnings.empty()) {
        notes.push_back("warnings: " + warning_kinds(entry));
    }
    return notes;
}

std::vector<std::string> machine_reasons(const fleet_summary& summary,
                                         const machine_standing& machine) {
    const fleet_settings& settings = summary.settings;
    const fleet_entry& entry = *machine.entry;
    const double value = measured_score(entry, settings.measure).value;
    const double ratio = measured_ratio(machine, settings.measure);
    std::vector<std::string> reasons;
    if (!std::isfinite(value)) {
        reasons.push_back(std::string("no ") + measure_name(settings.measure));
    } else if (!std::isfinite(ratio)) {
        reasons.push_back("no ratio to the reference's " +
                          std::string(measure_name(settings.measure)));
    } else if (machine.below) {
        char text[96];
        std::snprintf(text, sizeof text, "%s x the reference, below %g", ratio_text(ratio).c_str(),
                      settings.fail_below);
        reasons.push_back(text);
    }
    if (machine.outlier) {
        const double median = settings.measure == fleet_measure::overall ? summary.median_overall
                                                                         : summary.median_optimized;
        reasons.push_back(std::string(machine.slow ? "slow" : "fast") + " outlier: " +
                          value_text(value) + " against the fleet median " + value_text(median));
    }
    for (std::string& note : condition_notes(summary, entry)) {
        reasons.push_back(std::move(note));
    }
    return reasons;
}

namespace {

std::string number_or_blank(int value) {
    return value > 0 ? std::to_string(value) : "";
}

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
    {"Warnings", [](const fleet_summary&, const fleet_entry& e) { return warning_kinds(e); }},
};

} // namespace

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
