/*
 * Turns a judged fleet into one JSON document for scripts to read. fleet_verdict_json writes the
 * settings, the overall result and the counts, then one object for each machine through
 * machine_json, which leaves the earlier results to put_history, and last the fleet shifts.
 * Nothing is judged here: verdicts, reasons and failures are copied from the summary, which must
 * be complete before the call. The JSON type keeps insertion order, so the order of the
 * assignments is the order of the keys. A missing value is written as null and its key kept, so
 * that readers need not test for the key.
 */
#include "fleet/fleet_verdict_file.h"

#include "benchmark/engine.h"
#include "fleet/fleet_wording.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using json = nlohmann::ordered_json;

// A number, or null where there is none.
json number_or_null(double value) {
    // The judging code uses NaN for a score or ratio that does not exist; JSON can write neither
    // that nor infinity, so both become null.
    return std::isfinite(value) ? json(value) : json(nullptr);
}

json text_or_null(const std::string& text) {
    return text.empty() ? json(nullptr) : json(text);
}

// Model leaves the switch instead of returning, so a value outside the enumeration is named too.
const char* grouping_name(fleet_grouping grouping) {
    switch (grouping) {
    case fleet_grouping::partition:
        return "partition";
    case fleet_grouping::none:
        return "none";
    case fleet_grouping::model:
        break;
    }
    return "model";
}

// Scripts read these keys. The wording used in the reasons is separate, in measure_words of
// fleet_verdicts.cpp.
const char* measure_key(fleet_measure measure) {
    switch (measure) {
    case fleet_measure::optimized:
        return "optimized";
    case fleet_measure::manual:
        return "manual";
    case fleet_measure::overall:
        break;
    }
    return "overall";
}

// The machine's earlier results, oldest first, each comparable or with why not; its usual
// score and its trend (null without them).
void put_history(json& out, const fleet_summary& summary, const machine_verdict& machine) {
    if (!machine.history) {
        // No history means no earlier result was found. An empty array says that earlier results
        // were given but none is this machine's; null says that none were given, or that the file
        // is superseded or unusable and was never looked up.
        const bool counts = machine.entry != nullptr && machine.verdict != verdict_kind::superseded;
        out["history"] = counts && summary.settings.previous_given ? json::array() : json(nullptr);
        out["usual"] = nullptr;
        out["trend"] = nullptr;
        return;
    }
    const machine_history& history = *machine.history;
    json points = json::array();
    for (const history_point& point : history.points) {
        std::vector<std::string> why_not;
        for (const settings_difference& difference : point.differences) {
            why_not.push_back(difference_in_words(difference, "this run"));
        }
        points.push_back({{"file", point.entry->file_name},
                          {"start_time", point.entry->start_time},
                          {"score", number_or_null(point.score)},
                          {"comparable", point.comparable},
                          {"not_comparable_because", why_not}});
    }
    out["history"] = std::move(points);
    // A short history has no usual score, but still tells how many results there were, under the
    // same keys as a full one. usual_oldest and usual_newest are dereferenced in the other branch,
    // so both must be set whenever short_history is false.
    if (history.short_history) {
        out["usual"] = {{"score", nullptr}, {"ratio", nullptr}, {"results", history.usual_count},
                        {"from", nullptr},  {"to", nullptr},    {"short_history", true}};
    } else {
        out["usual"] = {{"score", number_or_null(history.usual)},
                        {"ratio", number_or_null(history.usual_ratio)},
                        {"results", history.usual_count},
                        {"from", history.usual_oldest->start_time},
                        {"to", history.usual_newest->start_time},
                        {"short_history", false}};
    }
    if (history.trend_from != nullptr) {
        out["trend"] = {{"from", history.trend_from->start_time},
                        {"change", number_or_null(history.change)},
                        {"months", number_or_null(history.months)},
                        {"change_per_month", number_or_null(history.change_per_month)},
                        {"text", trend_in_words(history)}};
    } else {
        out["trend"] = nullptr;
    }
}

// entry is null for an unusable file, so whatever comes from it is guarded and written as null.
json machine_json(const fleet_summary& summary, const machine_verdict& machine) {
    json out;
    const fleet_entry* entry = machine.entry;
    out["label"] = machine.label;
    out["node"] = entry != nullptr ? text_or_null(entry->node) : json(nullptr);
    out["host"] = entry != nullptr ? text_or_null(entry->host) : json(nullptr);
    out["file"] = machine.file_name;
    // judge_group sets the group index and the reference together, so the index may be used only
    // when there is a reference. Superseded and unusable files never pass through it.
    const bool grouped = machine.reference != reference_kind::none;
    out["group"] = grouped ? json(summary.verdicts.groups.at(machine.group).name) : json(nullptr);
    out["reference"] = machine.reference == reference_kind::median     ? json("median")
                       : machine.reference == reference_kind::baseline ? json("baseline")
                       : machine.reference == reference_kind::entry    ? json("reference")
                                                                       : json(nullptr);
    out["score"] = number_or_null(machine.score);
    out["reference_score"] = number_or_null(machine.reference_score);
    out["ratio"] = number_or_null(machine.ratio);
    // The ratio below which it fails: --fail-below, or its reference entry's own.
    const double threshold = grouped ? summary.verdicts.groups.at(machine.group).fail_below : 0.0;
    // Zero means that no threshold applies. A group judged by a reference entry with a tolerance
    // of 0.1 shows 0.9 here, whatever fail_below says in the settings.
    out["threshold"] = threshold > 0.0 ? json(threshold) : json(nullptr);
    if (machine.previous) {
        // The ratio is null when the earlier run had other settings, because judge_previous leaves
        // it NaN then.
        out["previous"] = {{"file", machine.previous->entry->file_name},
                           {"score", number_or_null(machine.previous->score)},
                           {"ratio", number_or_null(machine.previous->ratio)}};
    } else {
        out["previous"] = nullptr;
    }
    out["verdict"] = verdict_name(machine.verdict);
    out["fails"] = machine.fails;
    out["reasons"] = machine.reasons;
    out["start_time"] = entry != nullptr ? text_or_null(entry->start_time) : json(nullptr);
    out["superseded_by"] =
        machine.superseded_by != nullptr ? json(machine.superseded_by->file_name) : json(nullptr);
    // A score the machine moved under is of uncertain worth, whatever the verdict: a script
    // that acts on verdicts may want to run such a machine again before it acts.
    const std::string moved = entry != nullptr ? moved_during_a_job(*entry) : std::string();
    out["moved_during_a_job"] = moved.empty() ? json(nullptr) : json(moved);
    put_history(out, summary, machine);
    return out;
}

} // namespace

// The dump replaces invalid UTF-8 because the library's default is to throw, and then one odd
// label or file name would cost the whole document.
std::string fleet_verdict_json(const fleet_summary& summary, const std::string& baseline_file) {
    const fleet_settings& settings = summary.settings;
    json document;
    document["schema_version"] = VERDICT_SCHEMA_VERSION;
    document["program"] = {{"name", "morvanic-benchmark"},
                           {"version", benchmark_get_build().version}};
    // The settings as asked for, with a threshold of zero written as null. fail_on comes from them
    // and not from verdicts.measure, which judge_fleet sets to manual for a fleet of Manual runs
    // only.
    document["settings"] = {
        {"fail_below", settings.fail_below > 0.0 ? json(settings.fail_below) : json(nullptr)},
        {"fail_below_previous",
         settings.fail_below_previous > 0.0 ? json(settings.fail_below_previous) : json(nullptr)},
        {"fail_on", measure_key(summary.settings.measure)},
        {"group_by", grouping_name(settings.grouping)},
        {"baseline", text_or_null(baseline_file)},
        {"fail_below_history",
         settings.fail_below_history > 0.0 ? json(settings.fail_below_history) : json(nullptr)},
    };
    document["failed"] = summary.verdicts.failed;
    json counts;
    // Superseded and unusable files are included, so the counts by kind below add up to this
    // number.
    counts["machines"] = summary.verdicts.machines.size();
    // Each kind gets its key even when its count is zero. The cast needs the kinds to be numbered
    // from 0 without gaps.
    for (int kind = 0; kind < VERDICT_KIND_COUNT; ++kind) {
        counts[verdict_name(static_cast<verdict_kind>(kind))] = summary.verdicts.counts[kind];
    }
    document["counts"] = counts;
    json machines = json::array();
    // The machines that count in report order, then the superseded and unusable files.
    for (const machine_standing& machine : summary.machines) {
        machines.push_back(machine_json(summary, verdict_of(summary, machine)));
    }
    for (const machine_verdict& machine : summary.verdicts.machines) {
        // Without this test the machines written by the loop above would appear twice.
        if (machine.entry == nullptr || machine.verdict == verdict_kind::superseded) {
            machines.push_back(machine_json(summary, machine));
        }
    }
    document["machines"] = std::move(machines);
    json shifts = json::array();
    for (const fleet_shift& shift : summary.verdicts.shifts) {
        shifts.push_back({{"group", summary.verdicts.groups.at(shift.group).name},
                          {"machines", shift.compared},
                          {"moved", shift.moved},
                          {"median_ratio", number_or_null(shift.median_ratio)},
                          {"lowest_ratio", number_or_null(shift.lowest)},
                          {"highest_ratio", number_or_null(shift.highest)}});
    }
    document["shifts"] = std::move(shifts);
    // Texts from files that are not valid UTF-8 are written with U+FFFD.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
