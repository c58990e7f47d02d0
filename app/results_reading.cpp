/*
 * Turns a results file into a read_results or a one-line error. read_results_file reads the text,
 * parses it and hands the document to results_of, which takes it apart through typed helpers built
 * on member. The first key that fails a check throws bad_key, which read_results_file catches and
 * turns into *error and an empty return, so a half-filled result never gets out. The path handed
 * down from helper to helper serves the messages alone; lookups use the object and the key.
 */
#include "app/results_reading.h"

#include "app/options.h"
#include "platform/guarded_files.h"
#include "report/json_document.h"
#include "report/results_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

// Without this, raising one limit alone could let a run write a repetition count that integer_at
// then refuses.
static_assert(MAX_RESULTS_REPETITIONS == MAX_REPEAT_COUNT, "a file of every --repeat is read");

namespace {

using json = nlohmann::json;

// A key that is missing or of the wrong kind; what names it from the document's root.
struct bad_key {
    std::string what;
};

// The reference points into object, so the document must outlive it. The test before the lookup is
// required: operator[] on a const json must not be given an absent key. Path "run" and key "mode"
// are reported as "run.mode", an empty path as the key alone.
const json& member(const json& object, const std::string& path, const char* key) {
    const std::string where = path.empty() ? key : path + "." + key;
    if (!object.is_object() || !object.contains(key)) {
        throw bad_key{"missing key \"" + where + "\""};
    }
    return object[key];
}

std::string text_at(const json& object, const std::string& path, const char* key) {
    const json& value = member(object, path, key);
    if (!value.is_string()) {
        throw bad_key{"key \"" + (path.empty() ? key : path + "." + key) + "\" is not a text"};
    }
    return value.get<std::string>();
}

// A number, or null for a value that was not finite.
double number_at(const json& object, const std::string& path, const char* key) {
    const json& value = member(object, path, key);
    // Has to come before the number test, which null would fail.
    if (value.is_null()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (!value.is_number()) {
        throw bad_key{"key \"" + (path.empty() ? key : path + "." + key) + "\" is not a number"};
    }
    return value.get<double>();
}

// A whole number from lowest to highest; any other number is refused, never cut to fit.
int integer_at(const json& object, const std::string& path, const char* key, int lowest,
               int highest) {
    const json& value = member(object, path, key);
    const std::string where = path.empty() ? key : path + "." + key;
    // 4.0 is refused too, because the parser stores it as a floating-point number.
    if (!value.is_number_integer()) {
        throw bad_key{"key \"" + where + "\" is not a whole number"};
    }
    const std::optional<long long> number = whole_number_in_range(value, lowest, highest);
    if (!number) {
        throw bad_key{"key \"" + where + "\" is " + value.dump() + ", outside " +
                      std::to_string(lowest) + " to " + std::to_string(highest)};
    }
    // Cannot lose digits: the value lies between two ints.
    return static_cast<int>(*number);
}

const json& array_at(const json& object, const std::string& path, const char* key) {
    const json& value = member(object, path, key);
    if (!value.is_array()) {
        throw bad_key{"key \"" + (path.empty() ? key : path + "." + key) + "\" is not a list"};
    }
    return value;
}

read_spread spread_at(const json& object, const std::string& path, const char* key) {
    const json& spread = member(object, path, key);
    const std::string where = path.empty() ? key : path + "." + key;
    // The order follows the members of read_spread. The values are read left to right, so a
    // missing median is reported before a missing stddev.
    return read_spread{number_at(spread, where, "median"), number_at(spread, where, "stddev")};
}

// Needs an index below jobs.size(). The index goes into the path, so a fault in the second job is
// reported as "jobs[1].score".
read_job job_at(const json& jobs, std::size_t index) {
    const std::string path = "jobs[" + std::to_string(index) + "]";
    const json& job = jobs[index];
    read_job read;
    read.type = text_at(job, path, "type");
    read.build_variant = text_at(job, path, "build_variant");
    read.score = number_at(job, path, "score");
    const json& rates = array_at(job, path, "rates");
    // Checked before the loop because read.rates is a fixed array: a longer list would be written
    // past its end, a shorter one would leave zeros that look like measured rates.
    if (rates.size() != KERNEL_COUNT) {
        throw bad_key{"key \"" + path + ".rates\" does not hold 24 kernels"};
    }
    for (std::size_t k = 0; k < rates.size(); ++k) {
        read.rates[k] = number_at(rates[k], path + ".rates[" + std::to_string(k) + "]", "mflops");
    }
    return read;
}

// The spread of a job's score, matched by type and build variant.
void add_job_spreads(const json& document, read_results& results) {
    // Relies on results_of having found "spread" in the document, as this lookup has no check of
    // its own.
    const json& jobs = array_at(document["spread"], "spread", "jobs");
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const std::string path = "spread.jobs[" + std::to_string(i) + "]";
        const std::string type = text_at(jobs[i], path, "type");
        const std::string variant = text_at(jobs[i], path, "build_variant");
        // Runs on after a match, so every job with this type and variant gets the spread, and a
        // later entry for the same pair replaces an earlier one. An entry that matches no job is
        // passed over, and a job without an entry keeps an empty spread.
        for (read_job& job : results.jobs) {
            if (job.type == type && job.build_variant == variant) {
                job.spread = spread_at(jobs[i], path, "score");
            }
        }
    }
}

read_results results_of(const json& document) {
    read_results results;
    // The version is settled before any other key is read, so that a file of another version is
    // reported as such and not by some key it lacks.
    const json& schema = member(document, "", "schema_version");
    if (!schema.is_number_integer()) {
        throw bad_key{"key \"schema_version\" is not a whole number"};
    }
    // The range holds a single value; any other number gives an empty optional, which compares
    // unequal to the version.
    if (whole_number_in_range(schema, RESULTS_SCHEMA_VERSION, RESULTS_SCHEMA_VERSION) !=
        RESULTS_SCHEMA_VERSION) {
        throw bad_key{"schema version " + schema.dump() + ", but this program reads version " +
                      std::to_string(RESULTS_SCHEMA_VERSION)};
    }
    results.schema_version = RESULTS_SCHEMA_VERSION;
    results.version = text_at(member(document, "", "program"), "program", "version");
    results.cpu = text_at(member(document, "", "machine"), "machine", "cpu");
    const json& run = member(document, "", "run");
    results.mode = text_at(run, "run", "mode");
    results.time_per_kernel = number_at(run, "run", "time_per_kernel");
    results.thread_count = integer_at(run, "run", "thread_count", 1, MAX_RESULTS_THREAD_COUNT);
    results.verdict = text_at(member(run, "run", "verification"), "run.verification", "verdict");
    results.repetitions = integer_at(run, "run", "repetitions", 1, MAX_RESULTS_REPETITIONS);
    const json& jobs = array_at(document, "", "jobs");
    // An empty list is accepted and leaves results.jobs empty.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        results.jobs.push_back(job_at(jobs, i));
    }
    results.overall_result = number_at(document, "", "overall_result");
    results.optimized_score = number_at(document, "", "optimized_score");
    // The block is optional, but once present its keys are required. It is read after the jobs,
    // because add_job_spreads looks for its matches in results.jobs.
    if (document.contains("spread")) {
        results.overall_spread = spread_at(document["spread"], "spread", "overall_result");
        results.optimized_spread = spread_at(document["spread"], "spread", "optimized_score");
        add_job_spreads(document, results);
    }
    return results;
}

} // namespace

std::optional<read_results> read_results_file(const std::string& file_name, std::string* error) {
    std::string text;
    if (!platform::read_small_regular_file(file_name, RESULTS_FILE_SIZE_LIMIT, &text, error)) {
        return std::nullopt;
    }
    json document;
    if (!parse_whole_json_document(text, &document, error)) {
        return std::nullopt;
    }
    // Only bad_key is caught; anything else, such as std::bad_alloc, passes on to the caller.
    try {
        return results_of(document);
    } catch (const bad_key& bad) {
        *error = bad.what;
        return std::nullopt;
    }
}
