/*
 * Gathers the figures of finished benchmark objects into one ordered JSON document and returns it
 * as text. results_json_text fills the top level from the median repetition: small builders query
 * the object and return JSON values that are placed under fixed keys. add_results writes the same
 * result keys into the document or into an entry of the repetitions list, so both share one
 * layout. For a repeated run, the spread section reads the results of all repetitions again and
 * reduces each score to its spread. Keys appear in the order they are first assigned, so moving an
 * assignment reorders the file.
 */
#include "report/results_json.h"

#include "platform/isa_level.h"
#include "platform/machine_facts.h"
#include "report/printing_rules.h"
#include "report/score_spread.h"

#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// Keys in the order the schema lists them, for a reader who looks at the file.
using json = nlohmann::ordered_json;

// Indexed by build variant, so the entries must stay in the order of the VARIANT_ constants. The
// same words are keys under kernel_flags, fingerprints and variants, which makes a changed
// spelling a change of the schema.
const char* const variant_keys[BUILD_VARIANT_COUNT] = {"non_optimized", "optimized"};

// A value other than passed or failed reads as "not run", including one added later.
const char* verdict_name(int verdict) {
    switch (verdict) {
    case VERIFICATION_PASSED:
        return "passed";
    case VERIFICATION_FAILED:
        return "failed";
    default:
        return "not run";
    }
}

// Joins each variant's own flags and the common ones with one space, so either entry can be read
// without the other. Flags and target platform come from the build record; version, compiler and
// optimized level come from the object.
json program_part(benchmark* object) {
    benchmark_info info{};
    benchmark_get_info(object, &info);
    const benchmark_build build = benchmark_get_build();
    json flags = json::object();
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        flags[variant_keys[variant]] =
            std::string(build.kernel_flags[variant]) + " " + build.common_kernel_flags;
    }
    return json{{"name", "morvanic-benchmark"},
                {"version", info.version},
                {"compiler", info.compiler},
                {"kernel_flags", flags},
                {"optimized_instruction_set", info.optimized_isa},
                {"target_platform", build.target_platform}};
}

// An empty distribution or governor, or absent load averages, leaves the key out instead of
// writing an empty text or zeros, so a reader has to test for these keys before using them.
json machine_part(benchmark* object) {
    benchmark_info info{};
    benchmark_get_info(object, &info);
    const platform::machine_facts facts = platform::read_machine_facts();
    json system = json::object();
    system["name"] = facts.system_name;
    system["version"] = facts.system_version;
    if (!facts.distribution.empty()) {
        system["distribution"] = facts.distribution;
    }
    json machine{{"cpu", info.cpu_name},
                 {"logical_processors", info.core_count},
                 {"operating_system", system}};
    if (!facts.frequency_governor.empty()) {
        machine["frequency_governor"] = facts.frequency_governor;
    }
    if (facts.has_load_averages) {
        // Three plain numbers in braces become a JSON array; pairs that start with a string would
        // become an object.
        machine["load_averages"] = {facts.load_averages[0], facts.load_averages[1],
                                    facts.load_averages[2]};
    }
    return machine;
}

// Each variant's fingerprints form one flat list, pass by pass and by kernel within a pass: the
// entry for a pass and kernel, both counted from 0, is at pass * KERNEL_COUNT + kernel. Swapping
// the loops would keep the length but change what the positions mean.
json verification_part(const benchmark* object) {
    benchmark_verification verification{};
    benchmark_get_verification(object, &verification);
    json fingerprints = json::object();
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        json list = json::array();
        for (int pass = 0; pass < PASS_COUNT; ++pass) {
            for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
                // Room for sixteen hex digits and the terminating zero; 255 becomes
                // 00000000000000ff. The text keeps all 64 bits, where a JSON number above 2^53 may
                // be rounded by readers that hold numbers as doubles.
                char hex[17];
                std::snprintf(hex, sizeof hex, "%016" PRIx64,
                              verification.fingerprints[variant][pass][kernel]);
                list.push_back(hex);
            }
        }
        fingerprints[variant_keys[variant]] = list;
    }
    return json{{"verdict", verdict_name(verification.verdict)}, {"fingerprints", fingerprints}};
}

// Each row of the shared table pairs a label with a pointer to the result_block member that holds
// the value. A new row there adds a key here, and a reworded label renames one.
json statistics_of(const result_block& block) {
    json statistics = json::object();
    for (const statistic_row& row : statistic_rows) {
        // "Maximum" and the like as lower-case keys.
        std::string key = row.label;
        for (char& c : key) {
            // Only A to Z change, whatever the locale: 'M' is 12 past 'A' and becomes 'm', while
            // spaces, digits and punctuation stay in the key.
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        statistics[key] = block.*row.value;
    }
    return statistics;
}

// The instruction-set level of the kernel build a job ran: the optimized jobs run the level
// chosen for this machine, the non-optimized ones the baseline build.
// How much of the processors the job had, and the speed probe around it.
void add_processor_figures(json& part, const benchmark_job_info& job) {
    part["processor_share"] = processor_share(job.processor_time, job.thread_count);
    part["stolen_share"] = stolen_share(job.processor_time);
    part["wall_seconds"] = job.processor_time.wall_seconds;
    // A speed change needs both probe times; if either is zero or negative the figure is NaN,
    // which the dump writes as null. The probes are durations, so a longer second one means a
    // slower machine: 0.020 s before and 0.025 s after give 0.020 / 0.025 - 1 = -0.2.
    const bool probed = job.probe_before > 0.0 && job.probe_after > 0.0;
    part["speed_probe"] =
        json{{"before_seconds", job.probe_before},
             {"after_seconds", job.probe_after},
             {"speed_change", probed ? job.probe_before / job.probe_after - 1.0 : NAN}};
}

// Combines the job's own record (threads, time, probes) with the result block that its variant and
// type select. Two jobs with the same variant and type would therefore show the same score and
// rates.
json job_part(const benchmark_job_info& job, const benchmark_results& results,
              const char* optimized_isa) {
    const result_block& block = results.variants[job.build_variant].blocks[job.job_type];
    json rates = json::array();
    for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
        // Kernels are numbered from 1 in the file, while the names and rates are indexed from 0.
        rates.push_back(json{{"kernel", kernel + 1},
                             {"name", kernel_names[kernel]},
                             {"mflops", block.rates[kernel]}});
    }
    json part{{"type", job_type_names[job.job_type]},
              {"build_variant", build_variant_names[job.build_variant]},
              {"instruction_set", job.build_variant == VARIANT_OPTIMIZED
                                      ? optimized_isa
                                      : platform::isa_level_name(platform::ISA_X86_64)},
              {"threads", job.thread_count},
              {"time_per_kernel", job.time_per_kernel},
              {"valid", block.valid != 0},
              {"score", block.score},
              {"ratio", block.ratio},
              {"statistics", statistics_of(block)},
              {"rates", rates}};
    add_processor_figures(part, job);
    return part;
}

// Asks twice: the first call passes no buffer and yields the count, the second fills a vector of
// that size. The vector keeps the size from the first call, so the object's jobs must not change
// in between.
std::vector<benchmark_job_info> jobs_of(const benchmark* object) {
    std::vector<benchmark_job_info> jobs(
        static_cast<std::size_t>(benchmark_get_jobs(object, nullptr, 0)));
    benchmark_get_jobs(object, jobs.data(), static_cast<int>(jobs.size()));
    return jobs;
}

std::vector<std::string> warnings_of(const benchmark* object) {
    std::vector<std::string> warnings;
    for (int i = 0; i < benchmark_get_warning_count(object); ++i) {
        warnings.emplace_back(benchmark_get_warning(object, i));
    }
    return warnings;
}

// The jobs and scores of one repetition, under the keys a document has at its top level.
void add_results(json& target, benchmark* object) {
    benchmark_info info{};
    benchmark_get_info(object, &info);
    benchmark_results results{};
    benchmark_get_results(object, &results);
    // An explicit array, so that an object without jobs yields [] and not null.
    json jobs = json::array();
    for (const benchmark_job_info& job : jobs_of(object)) {
        jobs.push_back(job_part(job, results, info.optimized_isa));
    }
    json variants = json::object();
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        variants[variant_keys[variant]] = json{{"score", results.variants[variant].score}};
    }
    // The overall result is the non-optimized variant's score, and the ratio is taken against it:
    // 50 and 200 give 4. An overall score of 0 makes the quotient infinity or NaN, and so null in
    // the file.
    const double overall = results.variants[VARIANT_NON_OPTIMIZED].score;
    const double optimized = results.variants[VARIANT_OPTIMIZED].score;
    target["jobs"] = jobs;
    target["variants"] = variants;
    target["overall_result"] = overall;
    target["optimized_score"] = optimized;
    target["optimized_ratio"] = optimized / overall;
}

json spread_part(const score_spread& spread) {
    return json{{"median", spread.median},
                {"min", spread.minimum},
                {"max", spread.maximum},
                {"mean", spread.mean},
                {"stddev", spread.standard_deviation},
                {"cv", spread.coefficient_of_variation}};
}

// Per score over the repetitions: the overall result, the optimized score and every job's.
json spread_section(const std::vector<benchmark*>& repetitions) {
    std::vector<benchmark_results> all(repetitions.size());
    for (std::size_t i = 0; i < repetitions.size(); ++i) {
        benchmark_get_results(repetitions[i], &all[i]);
    }
    // Takes a function that picks one score from a repetition's results and applies it to all
    // repetitions in run order. One NaN score turns that score's whole spread into nulls but
    // leaves the other spreads alone.
    auto spread_over = [&](auto&& score) {
        std::vector<double> values;
        for (const benchmark_results& results : all) {
            values.push_back(score(results));
        }
        return spread_part(spread_of(values));
    };
    json jobs = json::array();
    // The first repetition's jobs stand for all, so the list must not be empty and the repetitions
    // must have run the same jobs. Scores are looked up by variant and type, not by position.
    for (const benchmark_job_info& job : jobs_of(repetitions.front())) {
        jobs.push_back(json{{"type", job_type_names[job.job_type]},
                            {"build_variant", build_variant_names[job.build_variant]},
                            {"score", spread_over([&](const benchmark_results& r) {
                                 // Capturing job by reference works because spread_over calls the
                                 // function before the loop moves on.
                                 return r.variants[job.build_variant].blocks[job.job_type].score;
                             })}});
    }
    return json{{"overall_result", spread_over([](const benchmark_results& r) {
                     return r.variants[VARIANT_NON_OPTIMIZED].score;
                 })},
                {"optimized_score", spread_over([](const benchmark_results& r) {
                     return r.variants[VARIANT_OPTIMIZED].score;
                 })},
                {"jobs", jobs}};
}

} // namespace

std::string results_json_text(const results_json_run& run,
                              const std::vector<benchmark*>& repetitions) {
    // The index counts from 0. at() throws std::out_of_range for an index past the end, an empty
    // list, or a negative value, which the cast turns into a huge one.
    benchmark* median = repetitions.at(static_cast<std::size_t>(run.median_repetition));
    benchmark_results results{};
    benchmark_get_results(median, &results);

    json document;
    document["schema_version"] = RESULTS_SCHEMA_VERSION;
    document["schema_note"] = "Readers ignore keys they do not know; see docs/results-json.md.";
    document["program"] = program_part(median);
    document["machine"] = machine_part(median);
    // The median's index is written plus 1, so index 2 appears as 3 and matches the numbers in the
    // repetitions list.
    document["run"] = json{{"mode", execution_mode_names[run.execution_mode]},
                           {"time_per_kernel", run.time_per_kernel},
                           {"core_setting", run.core_setting},
                           {"thread_count", results.core_count},
                           {"date", results.date},
                           {"start_time", run.start_time},
                           {"wall_seconds", run.wall_seconds},
                           {"comment", results.comment},
                           {"repetitions", repetitions.size()},
                           {"median_repetition", run.median_repetition + 1},
                           {"verification", verification_part(median)},
                           {"warnings", run.warnings}};
    add_results(document, median);

    // Depends on the flag, not the count: a repeated run with one repetition still gets both keys.
    if (run.repeated) {
        json list = json::array();
        for (std::size_t i = 0; i < repetitions.size(); ++i) {
            benchmark_results own{};
            benchmark_get_results(repetitions[i], &own);
            json repetition{{"repetition", i + 1},
                            {"date", own.date},
                            {"warnings", warnings_of(repetitions[i])}};
            // The median repetition is listed here too, so its results appear twice in the
            // document.
            add_results(repetition, repetitions[i]);
            list.push_back(repetition);
        }
        document["repetitions"] = list;
        document["spread"] = spread_section(repetitions);
    }
    // Invalid UTF-8 (a comment cut by the user's own bytes) becomes U+FFFD, not an error.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
