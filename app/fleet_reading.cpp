#include "app/fleet_reading.h"

#include "platform/directory_listing.h"
#include "platform/file_system.h"
#include "report/results_json.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using json = nlohmann::json;

struct bad_file {
    std::string reason;
};

// The whole file, read through one function so that every file of the fleet is read alike:
// only a regular file, and no more than LARGEST_RESULTS_FILE bytes of it.
std::string read_input_file(const std::string& file_name) {
    std::FILE* opened = nullptr;
    if (platform::is_directory(file_name)) {
        throw bad_file{std::strerror(EISDIR)};
    }
    // Opening a pipe or a device could wait for ever; a missing file is left to the opening
    // to name.
    if (platform::exists(file_name) && !platform::is_regular_file(file_name)) {
        throw bad_file{"not a regular file"};
    }
    if (const int reason = platform::open_file_for_reading(file_name, &opened)) {
        throw bad_file{std::strerror(reason)};
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, std::fclose);
    std::string text;
    char buffer[65536];
    errno = 0;
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (text.size() + count > LARGEST_RESULTS_FILE) {
            throw bad_file{"larger than " + std::to_string(LARGEST_RESULTS_FILE >> 20) + " MiB"};
        }
        text.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        throw bad_file{std::strerror(errno != 0 ? errno : EIO)};
    }
    return text;
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The parts of a results file that the report does not use and that make up most of it (every
// repetition in full, the fingerprints) are checked as JSON but not kept: a thousand files are
// read in about half the time.
bool skip_unused_parts(int depth, json::parse_event_t event, json& parsed) {
    if (event != json::parse_event_t::key) {
        return true;
    }
    return !((depth == 1 && parsed == "repetitions") || (depth == 3 && parsed == "fingerprints"));
}

// A key the report needs: missing or of the wrong kind makes the file unusable.
const json& needed(const json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) {
        throw bad_file{"missing key \"" + where + "\""};
    }
    return object[key];
}

// A number or null (a value that was not finite).
double needed_number(const json& object, const char* key, const std::string& where) {
    const json& value = needed(object, key, where);
    if (value.is_null()) {
        return NaN;
    }
    if (!value.is_number()) {
        throw bad_file{"key \"" + where + "\" is not a number"};
    }
    return value.get<double>();
}

// A key the report only shows: whatever is not a text of that name counts as absent.
std::string optional_text(const json& object, std::initializer_list<const char*> path) {
    const json* value = &object;
    for (const char* key : path) {
        if (!value->is_object() || !value->contains(key)) {
            return "";
        }
        value = &(*value)[key];
    }
    return value->is_string() ? value->get<std::string>() : "";
}

fleet_score score_at(const json& document, const char* key) {
    fleet_score score;
    score.value = needed_number(document, key, key);
    score.minimum = score.maximum = score.value;
    const json* spread = document.contains("spread") ? &document["spread"] : nullptr;
    if (spread != nullptr && spread->is_object() && spread->contains(key)) {
        const std::string where = std::string("spread.") + key;
        const json& figures = (*spread)[key];
        score.minimum = needed_number(figures, "min", where + ".min");
        score.maximum = needed_number(figures, "max", where + ".max");
        score.has_range = true;
    }
    return score;
}

fleet_job job_at(const json& job, const std::string& where) {
    fleet_job read;
    const json& type = needed(job, "type", where + ".type");
    const json& variant = needed(job, "build_variant", where + ".build_variant");
    const json& rates = needed(job, "rates", where + ".rates");
    if (!type.is_string() || !variant.is_string()) {
        throw bad_file{"key \"" + where + ".type\" or \".build_variant\" is not a text"};
    }
    if (!rates.is_array() || rates.size() != KERNEL_COUNT) {
        throw bad_file{"key \"" + where + ".rates\" does not hold 24 kernels"};
    }
    read.type = type.get<std::string>();
    read.build_variant = variant.get<std::string>();
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        read.rates[k] =
            needed_number(rates[k], "mflops", where + ".rates[" + std::to_string(k) + "].mflops");
    }
    return read;
}

std::string operating_system_of(const json& document) {
    const std::string distribution =
        optional_text(document, {"machine", "operating_system", "distribution"});
    if (!distribution.empty()) {
        return distribution;
    }
    const std::string name = optional_text(document, {"machine", "operating_system", "name"});
    const std::string version = optional_text(document, {"machine", "operating_system", "version"});
    return version.empty() ? name : name + " " + version;
}

// The only place that knows the keys of a results file the fleet report uses.
fleet_entry entry_of(const json& document, const std::string& file_name) {
    if (!document.is_object() || !document.contains("schema_version") ||
        optional_text(document, {"program", "name"}) != "morvanic-benchmark") {
        throw bad_file{"not a results file of morvanic-benchmark"};
    }
    const json& schema = document["schema_version"];
    if (!schema.is_number_integer() || schema.get<long long>() != RESULTS_SCHEMA_VERSION) {
        throw bad_file{"schema version " + schema.dump() + ", but this program reads version " +
                       std::to_string(RESULTS_SCHEMA_VERSION)};
    }
    fleet_entry entry;
    entry.file_name = file_name;
    entry.verification = optional_text(document, {"run", "verification", "verdict"});
    if (entry.verification != "passed") {
        throw bad_file{"its verification did not pass (verdict \"" + entry.verification + "\")"};
    }
    entry.label = optional_text(document, {"run", "scheduler", "node"});
    if (entry.label.empty()) {
        entry.label = optional_text(document, {"machine", "host"});
    }
    if (entry.label.empty()) {
        entry.label = file_name.substr(platform::directory_part(file_name).size());
    }
    entry.start_time = optional_text(document, {"run", "start_time"});
    entry.overall = score_at(document, "overall_result");
    entry.optimized = score_at(document, "optimized_score");
    const json& run = needed(document, "run", "run");
    if (run.contains("repetitions") && run["repetitions"].is_number_integer()) {
        entry.repetitions = run["repetitions"].get<int>();
    }
    const json& jobs = needed(document, "jobs", "jobs");
    if (!jobs.is_array()) {
        throw bad_file{"key \"jobs\" is not a list"};
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        entry.jobs.push_back(job_at(jobs[i], "jobs[" + std::to_string(i) + "]"));
    }
    entry.processor = optional_text(document, {"machine", "cpu"});
    entry.operating_system = operating_system_of(document);
    entry.isa_level = optional_text(document, {"program", "optimized_instruction_set"});
    entry.program_version = optional_text(document, {"program", "version"});
    if (run.contains("warnings") && run["warnings"].is_array()) {
        for (const json& warning : run["warnings"]) {
            if (warning.is_string()) {
                entry.warnings.push_back(warning.get<std::string>());
            }
        }
    }
    return entry;
}

} // namespace

std::vector<std::string> results_files_named(const std::vector<std::string>& arguments,
                                             std::vector<unusable_file>* unusable) {
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (!platform::is_directory(argument)) {
            files.push_back(argument);
            continue;
        }
        std::vector<std::string> found;
        if (const int reason = platform::list_files(argument, ".json", &found)) {
            unusable->push_back({argument, std::strerror(reason)});
            continue;
        }
        if (found.empty()) {
            unusable->push_back({argument, "a directory without *.json files"});
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

std::optional<fleet_entry> read_fleet_entry(const std::string& file_name, std::string* reason) {
    try {
        const json document = json::parse(read_input_file(file_name), skip_unused_parts, false);
        if (document.is_discarded()) {
            throw bad_file{"not a JSON document"};
        }
        return entry_of(document, file_name);
    } catch (const bad_file& bad) {
        *reason = bad.reason;
        return std::nullopt;
    }
}
