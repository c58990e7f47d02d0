/*
 * Writes the judged groups out as a JSON reference file and reads such a file back into entries
 * that are looked up by group name and architecture. Reading passes through one object whose steps
 * store values straight into the caller's structures and remember the first problem; that problem
 * becomes the caller's reason, and a half-read file is never handed out. Writer and reader spell
 * the same keys separately, so a key renamed, added or dropped on one side needs the same change
 * on the other.
 */
#include "fleet/fleet_reference.h"

#include "platform/guarded_files.h"
#include "report/json_document.h"

#include <cmath>
#include <limits>

namespace {

using json = nlohmann::ordered_json;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// A reference file is a few lines per group.
constexpr std::size_t LARGEST_REFERENCE_FILE = 4 * 1024 * 1024;

// A score the reader takes: above 0, else null (a Manual run's overall result is 0).
json score_or_null(double value) {
    // Infinity passes the test against 0 but has no spelling in JSON, hence the separate test for
    // a finite value.
    return std::isfinite(value) && value > 0.0 ? json(value) : json(nullptr);
}

// The reader requires each of these keys once an entry has settings, so dropping one here makes
// the files written from then on unreadable. The mode goes out by name, not by its enum number.
json settings_json(const comparable_settings& settings) {
    return {{"architecture", settings.architecture},
            {"version", settings.version},
            {"compiler", settings.compiler},
            {"optimized_flags", settings.kernel_flags[VARIANT_OPTIMIZED]},
            {"non_optimized_flags", settings.kernel_flags[VARIANT_NON_OPTIMIZED]},
            {"optimized_isa", settings.optimized_isa},
            {"profile_feedback", settings.profile_feedback},
            {"mode", execution_mode_names[settings.execution_mode]},
            {"time_per_kernel", settings.time_per_kernel},
            {"threads", settings.thread_count},
            {"job_threads", settings.job_threads},
            {"logical_processors", settings.logical_processors}};
}

// Each reader step names what it found wrong; the first problem ends the reading.
struct reading {
    // Empty as long as nothing has failed; the reader tests it between steps and as the stop
    // condition of its loop over the groups.
    std::string problem;

    bool fail(const std::string& where, const std::string& what) {
        // A later failure must not replace the first one, which is the one the user has to mend.
        if (problem.empty()) {
            problem = where + ": " + what;
        }
        // The constant false lets a step report and give up in one statement, "return fail(...)".
        return false;
    }

    bool text(const json& object, const char* key, const std::string& where, std::string* out) {
        // The key is looked for first because operator[] on a const object has no defined result
        // for a missing key. An empty text is accepted.
        if (!object.contains(key) || !object[key].is_string()) {
            return fail(where, std::string(key) + " must be a text");
        }
        *out = object[key].get<std::string>();
        return true;
    }

    // A score: a number above 0, or null for none.
    bool score(const json& object, const char* key, const std::string& where, double* out) {
        // A missing key counts the same as null; entry() then makes sure that at least one of the
        // three scores is there.
        if (!object.contains(key) || object[key].is_null()) {
            *out = NaN;
            return true;
        }
        // The type is tested first, since get<double>() throws on a text or a list.
        if (!object[key].is_number() || !(object[key].get<double>() > 0.0) ||
            !std::isfinite(object[key].get<double>())) {
            return fail(where, std::string(key) + " must be a number above 0 or null");
        }
        *out = object[key].get<double>();
        return true;
    }

    bool whole(const json& object, const char* key, const std::string& where, int* out) {
        // The upper bound, 1 << 20 or 1048576, also keeps the value within an int for the cast
        // below.
        const std::optional<long long> value =
            object.contains(key) ? whole_number_in_range(object[key], 0, 1 << 20) : std::nullopt;
        if (!value) {
            return fail(where, std::string(key) + " must be a whole number from 0");
        }
        *out = static_cast<int>(*value);
        return true;
    }

    // Fills *out as it goes, so after false it may hold some of the values; entry() therefore
    // passes a local object and keeps it only on success.
    bool settings(const json& object, const std::string& where, comparable_settings* out) {
        if (!object.is_object()) {
            return fail(where, "settings must be an object");
        }
        std::string mode;
        // The chain stops at the first key that fails, so *reason names the earliest one in this
        // order. The mode is read as text here and matched to its enum value at the end.
        if (!text(object, "architecture", where, &out->architecture) ||
            !text(object, "version", where, &out->version) ||
            !text(object, "compiler", where, &out->compiler) ||
            !text(object, "optimized_flags", where, &out->kernel_flags[VARIANT_OPTIMIZED]) ||
            !text(object, "non_optimized_flags", where,
                  &out->kernel_flags[VARIANT_NON_OPTIMIZED]) ||
            !text(object, "optimized_isa", where, &out->optimized_isa) ||
            !text(object, "mode", where, &mode) ||
            !text(object, "job_threads", where, &out->job_threads) ||
            !whole(object, "threads", where, &out->thread_count) ||
            !whole(object, "logical_processors", where, &out->logical_processors)) {
            return false;
        }
        if (!object.contains("profile_feedback") || !object["profile_feedback"].is_boolean()) {
            return fail(where, "profile_feedback must be true or false");
        }
        out->profile_feedback = object["profile_feedback"].get<bool>();
        if (!object.contains("time_per_kernel") || !object["time_per_kernel"].is_number()) {
            return fail(where, "time_per_kernel must be a number");
        }
        out->time_per_kernel = object["time_per_kernel"].get<double>();
        // The index of the matching name becomes the enum value, so execution_mode_names must stay
        // in the order of the enum. settings_json writes from the same table.
        for (int m = 0; m < EXECUTION_MODE_COUNT; ++m) {
            if (mode == execution_mode_names[m]) {
                out->execution_mode = static_cast<execution_mode>(m);
                return true;
            }
        }
        return fail(where, "mode \"" + mode + "\" is not a mode of this program");
    }

    bool entry(const json& object, const std::string& where, reference_entry* out) {
        if (!object.is_object()) {
            return fail(where, "must be an object");
        }
        if (!text(object, "group", where, &out->group) ||
            !text(object, "architecture", where, &out->architecture) ||
            !score(object, "overall", where, &out->overall) ||
            !score(object, "optimized", where, &out->optimized) ||
            !score(object, "manual", where, &out->manual)) {
            return false;
        }
        // One score is enough: an entry with just "manual" passes, with NaN for the other two.
        if (!std::isfinite(out->overall) && !std::isfinite(out->optimized) &&
            !std::isfinite(out->manual)) {
            return fail(where, "has no score");
        }
        // The key is required; the struct's default does not stand in for a missing one. Both ends
        // are excluded: a tolerance of 1 would put the limit at 0 times the reference, which no
        // score above 0 can fall below.
        if (!object.contains("tolerance") || !object["tolerance"].is_number() ||
            !(object["tolerance"].get<double>() > 0.0 && object["tolerance"].get<double>() < 1.0)) {
            return fail(where, "tolerance must be a number above 0 and below 1");
        }
        out->tolerance = object["tolerance"].get<double>();
        // Optional: without the key the count stays at 0.
        if (object.contains("machines")) {
            const std::optional<long long> machines =
                whole_number_in_range(object["machines"], 0, 1LL << 40);
            if (!machines) {
                return fail(where, "machines must be a whole number from 0");
            }
            out->machines = static_cast<std::size_t>(*machines);
        }
        if (object.contains("settings") && !object["settings"].is_null()) {
            comparable_settings settings;
            // The local variable hides the member function of the same name, hence this->.
            if (!this->settings(object["settings"], where + ".settings", &settings)) {
                return false;
            }
            out->settings = settings;
        }
        return true;
    }
};

} // namespace

// Names are compared exactly, and the pointer leads into entries, so it holds only until that
// vector is changed or destroyed.
const reference_entry* fleet_reference::find(const std::string& group,
                                             const std::string& architecture) const {
    for (const reference_entry& entry : entries) {
        if (entry.group == group && entry.architecture == architecture) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<fleet_reference> read_fleet_reference(const std::string& file_name,
                                                    std::string* reason) {
    std::string bytes;
    if (!platform::read_small_regular_file(file_name, LARGEST_REFERENCE_FILE, &bytes, reason)) {
        return std::nullopt;
    }
    json document;
    if (!parse_whole_json_document(bytes, &document, reason)) {
        return std::nullopt;
    }
    reading read;
    fleet_reference reference;
    // Both bounds are the version itself, so another version gives an empty optional, which
    // compares unequal to the number and is refused like a missing key.
    if (!document.is_object() || !document.contains("morvanic_fleet_reference") ||
        whole_number_in_range(document["morvanic_fleet_reference"], REFERENCE_FILE_VERSION,
                              REFERENCE_FILE_VERSION) != REFERENCE_FILE_VERSION) {
        *reason = "not a reference file of this program (\"morvanic_fleet_reference\": " +
                  std::to_string(REFERENCE_FILE_VERSION) + ")";
        return std::nullopt;
    }
    // The result can be ignored because a failure stays in read.problem, which each following step
    // tests first.
    read.text(document, "group_by", "the file", &reference.group_by);
    if (read.problem.empty() && reference.group_by != "model" &&
        reference.group_by != "partition" && reference.group_by != "none") {
        read.fail("the file", "group_by must be model, partition or none");
    }
    if (read.problem.empty() && (!document.contains("groups") || !document["groups"].is_array())) {
        read.fail("the file", "groups must be a list");
    }
    // The problem is tested before "groups" is touched: if that key is missing or not a list, the
    // check above has already set it. The index in the reason counts from 0, so groups[2] is the
    // third entry.
    for (std::size_t i = 0; read.problem.empty() && i < document["groups"].size(); ++i) {
        reference_entry entry;
        const std::string where = "groups[" + std::to_string(i) + "]";
        if (read.entry(document["groups"][i], where, &entry)) {
            // Looked up before the entry is added, or it would find itself. The same group name
            // under two architectures is no duplicate. A duplicate is still appended, but the
            // problem set here discards the whole result.
            if (reference.find(entry.group, entry.architecture) != nullptr) {
                read.fail(where, "a second entry of group \"" + entry.group + "\" (" +
                                     entry.architecture + ")");
            }
            reference.entries.push_back(std::move(entry));
        }
    }
    if (!read.problem.empty()) {
        *reason = read.problem;
        return std::nullopt;
    }
    return reference;
}

std::string fleet_reference_json(const fleet_verdicts& verdicts, fleet_grouping grouping,
                                 double fail_below) {
    json document;
    document["morvanic_fleet_reference"] = REFERENCE_FILE_VERSION;
    // These words must be among those read_fleet_reference accepts for group_by.
    document["group_by"] = grouping == fleet_grouping::partition ? "partition"
                           : grouping == fleet_grouping::none    ? "none"
                                                                 : "model";
    json groups = json::array();
    for (const fleet_group& group : verdicts.groups) {
        // The tolerance is rounded to six decimals to drop binary noise: with fail_below 0.9, 1 -
        // 0.9 gives 0.09999999999999998 and is written as 0.1. A fail_below of 0, or of 1 and
        // above, gives the default instead.
        groups.push_back({{"group", group.plain_name},
                          {"architecture", group.settings.architecture},
                          {"overall", score_or_null(group.median_overall)},
                          {"optimized", score_or_null(group.median_optimized)},
                          {"manual", score_or_null(group.median_manual)},
                          {"tolerance", fail_below > 0.0 && fail_below < 1.0
                                            ? std::round((1.0 - fail_below) * 1e6) / 1e6
                                            : DEFAULT_REFERENCE_TOLERANCE},
                          {"machines", group.comparable},
                          {"settings", settings_json(group.settings)}});
    }
    document["groups"] = std::move(groups);
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw on them.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
