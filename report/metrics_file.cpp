/*
 * Turns a finished run record into metrics text for Prometheus. run_metrics_text passes one
 * metrics_text through the write functions in turn, and metrics_file_writer puts the result into a
 * file. A family is opened first and its samples follow; a sample call names no family, so the
 * order of these calls decides where a figure lands. Scores, kernel rates and steadiness come from
 * the median repetition, while warnings, duration and start time describe the whole run.
 */
#include "report/metrics_file.h"

#include "platform/processor_features.h"
#include "records/suite_shape.h"
#include "records/warning_kinds.h"
#include "report/metrics_text.h"

#include <cctype>
#include <cmath>

namespace {

// The figures of the program are MFLOPS; Prometheus asks for base units.
constexpr double FLOPS_PER_MFLOPS = 1e6;

// The facts travel as labels on a single sample. Only the mode goes through metric_name_of;
// version, label and cpu keep their recorded spelling.
void write_info(metrics_text& out, const run_record& record) {
    out.family("info", "gauge",
               "Facts of the program that ran the benchmark and of its run; the value is "
               "always 1.");
    out.sample({{"version", record.program.version},
                {"instruction_set", record.program.optimized_isa},
                {"profile_feedback", record.program.profile_feedback ? "true" : "false"},
                {"architecture", record.machine.architecture},
                {"label", record.label},
                {"cpu", record.machine.cpu},
                {"mode", metric_name_of(execution_mode_names[record.used.execution_mode])}},
               1.0);
}

// A plan without that score (a Manual run has only its job's) leaves the family empty rather
// than claim a score of 0.
void sample_if_scored(metrics_text& out, double score) {
    // The comparison alone turns away NaN, zero and negative scores, but infinity would pass it,
    // hence isfinite. A score of 2500 MFLOPS is written as 2.5e9.
    if (std::isfinite(score) && score > 0.0) {
        out.sample({}, score * FLOPS_PER_MFLOPS);
    }
}

void write_scores(metrics_text& out, const repetition_record& repetition) {
    out.family("overall_result_flops", "gauge",
               "The overall result: the score of the non-optimized build, in floating-point "
               "operations per second.");
    sample_if_scored(out, repetition.variants[VARIANT_NON_OPTIMIZED].score);
    out.family("optimized_score_flops", "gauge",
               "The score of the optimized build, in floating-point operations per second.");
    sample_if_scored(out, repetition.variants[VARIANT_OPTIMIZED].score);
    out.family("job_score_flops", "gauge",
               "Each job's score: the geometric mean of its kernel rates, in floating-point "
               "operations per second.");
    // Unlike the two overall scores, a job's score is not filtered: a job at 0 still gets its
    // sample.
    for (const job_record& job : repetition.jobs) {
        out.sample({{"benchmark_job", metric_name_of(job_type_names[job.job_type])},
                    {"build", metric_name_of(build_variant_names[job.build_variant])}},
                   job.block.score * FLOPS_PER_MFLOPS);
    }
}

// How steady the machine was during each job: the change of the throughput probe over it and
// the spread of its passes, where the run measured them.
void write_steadiness(metrics_text& out, const repetition_record& repetition) {
    // Adds to whichever family was opened last, so each call must directly follow its own family.
    // A job whose figure is not finite gets no sample, while the other jobs keep theirs.
    const auto each_job = [&](double (*figure)(const job_record&)) {
        for (const job_record& job : repetition.jobs) {
            if (const double value = figure(job); std::isfinite(value)) {
                out.sample({{"benchmark_job", metric_name_of(job_type_names[job.job_type])},
                            {"build", metric_name_of(build_variant_names[job.build_variant])}},
                           value);
            }
        }
    };
    out.family("job_throughput_change_ratio", "gauge",
               "The change of the throughput probe over each job, before / after - 1 (-0.12: "
               "the machine did 12 % less work per second after the job than before it).");
    each_job(throughput_change);
    out.family("job_pass_spread_ratio", "gauge",
               "Each job's highest pass score over its lowest, less one; the passes differ by "
               "design too, by about as much on every run of one program on one machine.");
    each_job(pass_spread);
    out.family("run_pass_disagreement_ratio", "gauge",
               "The largest difference in shape between the passes of two jobs of one build "
               "(0.09: 9 %); beyond 0.06 the machine moved during a job.");
    // With no finite disagreement the family stays without a sample, so a missing figure cannot be
    // read as perfect agreement.
    if (const double disagreement = largest_pass_disagreement(repetition);
        std::isfinite(disagreement)) {
        out.sample({}, disagreement);
    }
}

void write_kernel_rates(metrics_text& out, const run_record& record) {
    out.family("kernel_rate_flops", "gauge",
               "Each kernel's rate in each job, summed over the job's threads, in "
               "floating-point operations per second; NaN where it could not be timed.");
    for (const job_record& job : record.median().jobs) {
        // Non-optimized jobs carry the name of instruction set level 0, whatever the optimized
        // build of the same program used.
        const std::string instruction_set = job.build_variant == VARIANT_OPTIMIZED
                                                ? record.program.optimized_isa
                                                : std::string(platform::isa_level_name(0));
        // The kernel label counts from 1 while the arrays count from 0: rates[0] becomes kernel
        // "1". A NaN rate stays NaN through the multiplication, so it needs no branch.
        for (int kernel = 0; kernel < KERNEL_COUNT; ++kernel) {
            out.sample({{"benchmark_job", metric_name_of(job_type_names[job.job_type])},
                        {"build", metric_name_of(build_variant_names[job.build_variant])},
                        {"instruction_set", instruction_set},
                        {"kernel", std::to_string(kernel + 1)},
                        {"kernel_name", kernel_names[kernel]}},
                       job.block.rates[kernel] * FLOPS_PER_MFLOPS);
        }
    }
}

void write_run_facts(metrics_text& out, const run_record& record) {
    out.family("run_warnings", "gauge",
               "Warnings the run printed about its figures, by kind (all repetitions).");
    // The kind itself is the index, so it must lie below WARNING_KIND_COUNT. Warnings of kinds 2,
    // 0 and 2 give counts of 1, 0 and 2 for the first three kinds.
    int counts[WARNING_KIND_COUNT] = {};
    for (const warning_kind kind : record.warning_kinds) {
        ++counts[kind];
    }
    // Kinds that never occurred are written as 0, so every run has the same set of series.
    for (int kind = 0; kind < WARNING_KIND_COUNT; ++kind) {
        out.sample({{"kind", metric_name_of(warning_kind_names[kind])}}, counts[kind]);
    }
    out.family("run_duration_seconds", "gauge",
               "The whole run from its first job to its last (all repetitions), in seconds.");
    out.sample({}, record.wall_seconds);
    out.family("run_start_time_seconds", "gauge",
               "When the run started, in seconds since 1970-01-01 UTC.");
    out.sample({}, unix_seconds_of_utc_text(record.start_time));
}

void write_metrics_file(const run_record& record, std::FILE* out) {
    const std::string text = run_metrics_text(record);
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

// Lower-cases the name and turns spaces into underscores, so "Two Words" becomes "two_words";
// other punctuation, such as a hyphen, stays. The name must be non-null and end in a NUL.
std::string metric_name_of(const char* display_name) {
    std::string name;
    for (const char* c = display_name; *c != '\0'; ++c) {
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        name += *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return name;
}

// The order of these calls is the order of the families in the text.
std::string run_metrics_text(const run_record& record) {
    metrics_text out;
    write_info(out, record);
    write_scores(out, record.median());
    write_kernel_rates(out, record);
    write_steadiness(out, record.median());
    write_run_facts(out, record);
    return out.text();
}

// Binary mode keeps line feeds as they are on Windows, where text mode would put a carriage return
// before each.
const record_writer metrics_file_writer{output_mode::binary, write_metrics_file};
