#include "fleet/fleet_reading.h"

#include "benchmark/run_record.h"
#include "fleet/start_time.h"
#include "platform/directory_listing.h"
#include "platform/file_system.h"
#include "platform/guarded_files.h"
#include "records/visible_text.h"
#include "report/results_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

namespace {

struct bad_file {
    std::string reason;
};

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

// The architectures the program is built for (platform/x86_64_levels.cpp,
// platform/aarch64_registers.cpp): the only ones a results file of it can name.
const char* const known_architectures[] = {"x86-64", "aarch64"};

// A key's value as the reason quotes it.
std::string quoted(const std::string& value) {
    return "\"" + visible_text(value) + "\"";
}

// The keys the verdicts go by, which the file must hold as this program writes them: a start
// time decides which file of a machine counts and which is its earlier result, and the
// architecture which machines share a reference.
void check_verdict_keys(const run_record& record) {
    if (!start_time_seconds(record.start_time)) {
        throw bad_file{record.start_time.empty()
                           ? std::string("run.start_time is missing")
                           : "run.start_time " + quoted(record.start_time) +
                                 " is not a UTC time as this program writes it, such as "
                                 "\"2026-12-18T05:33:37Z\""};
    }
    const std::string& architecture = record.machine.architecture;
    if (std::none_of(std::begin(known_architectures), std::end(known_architectures),
                     [&](const char* known) { return architecture == known; })) {
        throw bad_file{"machine.architecture " + quoted(architecture) +
                       " is none this program is built for (x86-64 or aarch64)"};
    }
}

// The adapter from what a results file holds to what the fleet report draws.
// Keeps the change of larger size; a change that is not a number keeps what was there.
void keep_largest_change(double change, double& largest) {
    if (std::isfinite(change) && !(std::fabs(change) <= std::fabs(largest))) {
        largest = change;
    }
}

fleet_entry entry_of(const results_file_content& content, const std::string& file_name) {
    const run_record& record = content.record;
    if (record.verification.verdict != VERIFICATION_PASSED) {
        throw bad_file{std::string("its verification did not pass (verdict \"") +
                       verification_verdict_names[record.verification.verdict] + "\")"};
    }
    check_verdict_keys(record);
    fleet_entry entry;
    entry.file_name = file_name;
    if (!record.label.empty()) {
        entry.label = record.label;
    } else if (record.scheduler && !record.scheduler->node_name.empty()) {
        entry.label = record.scheduler->node_name;
    } else {
        entry.label = record.machine.host;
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
    entry.repetitions = content.repetition_count;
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
    entry.warning_kinds = record.warning_kinds;
    entry.given_label = record.label;
    entry.host = record.machine.host;
    if (record.scheduler) {
        entry.node = record.scheduler->node_name;
        entry.partition = record.scheduler->partition;
    }
    entry.settings = settings_of(record);
    entry.manual.value = std::numeric_limits<double>::quiet_NaN();
    entry.manual.minimum = entry.manual.maximum = entry.manual.value;
    for (std::size_t i = 0; i < shown.jobs.size(); ++i) {
        if (shown.jobs[i].job_type != JOB_MANUAL) {
            continue;
        }
        const score_spread* spread = nullptr;
        if (record.repeated && i < record.spread.jobs.size()) {
            spread = &record.spread.jobs[i].score;
        }
        entry.manual = score_of(shown.jobs[i].block.score, spread != nullptr,
                                spread != nullptr ? *spread : score_spread{});
    }
    entry.logical_processors = record.machine.logical_processors;
    for (const job_record& job : shown.jobs) {
        entry.threads = std::max(entry.threads, job.thread_count);
        const double share = processor_share(job.processor_time, job.thread_count);
        if (std::isfinite(share) && !(share >= entry.processor_share)) {
            entry.processor_share = share;
        }
        // The probes' processor seconds: more seconds after the job is a slower machine.
        keep_largest_change(speed_change(job), entry.speed_change);
        keep_largest_change(throughput_change(job), entry.throughput_change);
    }
    entry.pass_disagreement = largest_pass_disagreement(shown);
    return entry;
}

} // namespace

std::vector<named_file> results_files_named(const std::vector<std::string>& arguments,
                                            std::vector<unusable_file>* unusable) {
    std::vector<named_file> files;
    for (const std::string& argument : arguments) {
        if (!platform::is_directory(argument)) {
            files.push_back({argument, argument});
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
        for (std::string& name : found) {
            std::string path = platform::name_reaching_entry(name);
            files.push_back({std::move(name), std::move(path)});
        }
    }
    return files;
}

namespace {

// Reads one results file (its bytes through path, named as name); a file whose identity is
// in names_read was read before and is refused.
std::optional<fleet_entry> read_entry(const named_file& file, std::string* reason,
                                      std::map<platform::file_identity, std::string>* names_read,
                                      std::string& text) {
    try {
        // Read as --compare reads: a regular file of bounded size, opened without waiting,
        // that is one whole JSON document. Files of other programs are refused, and the
        // parts the report does not use (every repetition in full, the fingerprints) are left
        // unread: a file reads as its median repetition.
        std::string problem;
        platform::file_identity identity;
        if (!platform::read_small_regular_file(file.path, RESULTS_FILE_SIZE_LIMIT, &text, &problem,
                                               &identity)) {
            throw bad_file{problem};
        }
        if (names_read != nullptr) {
            const auto [first, is_new] = names_read->emplace(identity, file.name);
            if (!is_new) {
                throw bad_file{"the same file as \"" + first->second + "\""};
            }
        }
        const std::optional<results_file_content> content =
            parse_results_file(text, {.this_program_only = true, .median_only = true}, &problem);
        if (!content) {
            throw bad_file{problem};
        }
        return entry_of(*content, file.name);
    } catch (const bad_file& bad) {
        *reason = bad.reason;
        return std::nullopt;
    }
}

} // namespace

std::optional<fleet_entry> fleet_reader::read(const named_file& file, std::string* reason) {
    return read_entry(file, reason, &names_read_, buffer_);
}

std::optional<fleet_entry> read_fleet_entry(const std::string& file_name, std::string* reason) {
    std::string text;
    return read_entry({file_name, file_name}, reason, nullptr, text);
}
