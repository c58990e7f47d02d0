#include "app/fleet_reading.h"

#include "benchmark/run_record.h"
#include "platform/directory_listing.h"
#include "platform/file_system.h"
#include "report/results_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace {

using json = nlohmann::ordered_json;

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

// The parts of a results file that the report does not use and that make up most of it (every
// repetition in full, the fingerprints) are checked as JSON but not kept: a thousand files are
// read in about half the time. Without its repetitions a file reads as its median one.
bool skip_unused_parts(int depth, json::parse_event_t event, json& parsed) {
    if (event != json::parse_event_t::key) {
        return true;
    }
    return !((depth == 1 && parsed == "repetitions") || (depth == 3 && parsed == "fingerprints"));
}

// A key of the file that the run record does not hold: whatever is not a text of that name
// counts as absent.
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

fleet_score score_of(double value, bool repeated, const score_spread& spread) {
    fleet_score score;
    score.value = value;
    score.minimum = repeated ? spread.minimum : value;
    score.maximum = repeated ? spread.maximum : value;
    score.has_range = repeated;
    return score;
}

std::string operating_system_of(const platform::machine_facts& facts) {
    if (!facts.distribution.empty()) {
        return facts.distribution;
    }
    return facts.system_version.empty() ? facts.system_name
                                        : facts.system_name + " " + facts.system_version;
}

// The adapter from what a results file holds to what the fleet report draws: the run record,
// and where the run ran, which only the document says.
fleet_entry entry_of(const run_record& record, const json& document, const std::string& file_name) {
    if (record.verification.verdict != VERIFICATION_PASSED) {
        throw bad_file{std::string("its verification did not pass (verdict \"") +
                       verification_verdict_names[record.verification.verdict] + "\")"};
    }
    fleet_entry entry;
    entry.file_name = file_name;
    entry.label = optional_text(document, {"run", "scheduler", "node"});
    if (entry.label.empty()) {
        entry.label = optional_text(document, {"machine", "host"});
    }
    if (entry.label.empty()) {
        entry.label = file_name.substr(platform::directory_part(file_name).size());
    }
    entry.start_time = record.start_time;
    const repetition_record& shown = record.median();
    entry.overall = score_of(shown.variants[VARIANT_NON_OPTIMIZED].score, record.repeated,
                             record.spread.overall_result);
    entry.optimized = score_of(shown.variants[VARIANT_OPTIMIZED].score, record.repeated,
                               record.spread.optimized_score);
    const json& repetitions = document["run"]["repetitions"]; // the reader has checked it
    entry.repetitions = repetitions.is_number_integer() ? repetitions.get<int>() : 1;
    for (const job_record& job : shown.jobs) {
        fleet_job read;
        read.type = job_type_names[job.job_type];
        read.build_variant = build_variant_names[job.build_variant];
        std::copy(std::begin(job.block.rates), std::end(job.block.rates), read.rates);
        entry.jobs.push_back(read);
    }
    entry.processor = record.machine.cpu;
    entry.operating_system = operating_system_of(record.machine.facts);
    entry.isa_level = record.program.optimized_isa;
    entry.program_version = record.program.version;
    entry.verification = verification_verdict_names[record.verification.verdict];
    entry.warnings = record.warnings;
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
        if (optional_text(document, {"program", "name"}) != "morvanic-benchmark") {
            throw bad_file{"not a results file of morvanic-benchmark"};
        }
        std::optional<run_record> record = results_record_of(document, reason);
        if (!record) {
            return std::nullopt;
        }
        return entry_of(*record, document, file_name);
    } catch (const bad_file& bad) {
        *reason = bad.reason;
        return std::nullopt;
    }
}
