#pragma once
// The record of a finished run: everything known and measured about it, made once after the
// run by record_run and then only read. Every writer (the console summary, both reports and
// the results file) reads this record and nothing else, and a results file reads back into
// it (report/results_file.h).

#include "benchmark/engine.h"
#include "benchmark/statistics.h"
#include "platform/machine_facts.h"
#include "platform/scheduler_facts.h"
#include "records/run_settings.h"
#include "records/warning_kinds.h"

#include <optional>
#include <string>
#include <vector>

// How the program was built and which optimized instance it ran.
struct program_record {
    std::string version;
    std::string compiler;
    // Each kernel instance's flags, its own then those every instance shares; by build_variant.
    std::string kernel_flags[BUILD_VARIANT_COUNT];
    std::string optimized_isa; // the level of the optimized instance the run used
    std::string target_platform;
    // Whether the optimized instances were built with profile feedback; a results file
    // from before the program could build them so has no such key and reads as false.
    bool profile_feedback = false;
    std::string profile_training; // how the profile was made, or why there is none

    bool operator==(const program_record&) const = default;
};

struct machine_record {
    std::string host; // the name the machine gives itself; empty when unknown
    std::string cpu;
    // The processor architecture the program was built for and ran on: "x86-64", "aarch64".
    std::string architecture;
    int logical_processors = 0;
    platform::machine_facts facts; // read when the run ended

    bool operator==(const machine_record&) const = default;
};

// One job of a repetition: its own settings, its result block and what was measured around it.
struct job_record {
    ::job_type job_type = JOB_MANUAL;
    ::build_variant build_variant = VARIANT_NON_OPTIMIZED;
    int thread_count = 0;
    double time_per_kernel = 0.0; // seconds, 8 times the setting for a workstation job
    result_block block{};         // with its ratio, as the repetition's variants hold it
    // Processor seconds of the fixed speed probe just before and just after the job.
    double probe_before = 0.0;
    double probe_after = 0.0;
    job_processor_time processor_time; // how much of the processors the job had
    // Processor seconds of the fixed throughput probe (independent lanes) likewise; 0 where a
    // file does not tell.
    double throughput_before = 0.0;
    double throughput_after = 0.0;
    // Each pass's own 24 rates (the block's are their mean); not known in files from before.
    double pass_rates[PASS_COUNT][KERNEL_COUNT]{};
    bool passes_known = false;

    bool operator==(const job_record&) const = default;
};

// How far the passes of a job disagreed (see pass_spread of a table); NaN when the passes are
// not known.
double pass_spread(const job_record& job);
// The change of each probe over the job (see probe_change); NaN when not measured.
double speed_change(const job_record& job);
double throughput_change(const job_record& job);

// One run of the whole plan; a run without --repeat has one.
struct repetition_record {
    std::string date; // "hh:mm dd/mm/yyyy" local time when it started, as the reports print it
    std::vector<job_record> jobs; // in run order
    // As the result snapshot derives them (complete_variant): the filed blocks, stand-ins for
    // a missing multi-core or quad-core block, the scores and the ratios; by build_variant.
    variant_results variants[BUILD_VARIANT_COUNT]{};
    // Doubts about its figures, without a prefix or line end: rates that are not finite and
    // positive, a time per kernel too short for the suite's clock, a machine whose speed
    // changed during a job.
    std::vector<std::string> warnings;
    std::vector<warning_kind> warning_kinds; // for each of warnings, in the same order

    bool operator==(const repetition_record&) const = default;
};
// The largest pass_disagreement between a later job of an instance and the first job of the
// same instance in the repetition; NaN when no two jobs of one instance have known passes.
double largest_pass_disagreement(const repetition_record& repetition);

// The spread of every score over the repetitions of a repeated run.
struct job_spread {
    ::job_type job_type = JOB_MANUAL;
    ::build_variant build_variant = VARIANT_NON_OPTIMIZED;
    score_spread score;

    bool operator==(const job_spread&) const = default;
};
struct spread_record {
    score_spread overall_result;
    score_spread optimized_score;
    std::vector<job_spread> jobs; // one per job of the plan, in run order

    bool operator==(const spread_record&) const = default;
};

struct run_record {
    program_record program;
    machine_record machine;
    run_settings given; // as on the command line
    // As the run applied them, with the comment as the result snapshot holds it (cut to its
    // room): what the reports print.
    run_settings used;
    std::string start_time; // ISO 8601 UTC, e.g. "2025-03-01T12:00:00Z"
    double wall_seconds = 0.0;
    benchmark_verification verification{};
    std::vector<repetition_record> repetitions; // in run order, at least one
    bool repeated = false;     // --repeat given: the repetitions and the spread are shown
    int median_repetition = 0; // index of the repetition the summary and reports show
    spread_record spread;      // when repeated
    // Every warning as printed, after "morvanic-benchmark: warning: ": with --repeat each
    // after "repetition i/n: ".
    std::vector<std::string> warnings;
    std::vector<warning_kind> warning_kinds; // for each of warnings, in the same order
    // What the batch scheduler that started the program told it (Slurm's job, node, ...).
    std::optional<platform::scheduler_facts> scheduler;
    // --label: the operator's name for the machine, which the fleet report goes by; empty
    // when not given.
    std::string label;

    const repetition_record& median() const { return repetitions.at(median_repetition); }
    bool operator==(const run_record&) const = default;
};

// What the caller knows of a run beyond its benchmark objects.
struct run_context {
    run_settings given;
    std::string host;
    std::optional<platform::scheduler_facts> scheduler;
    std::string label;
    std::string start_time;
    double wall_seconds = 0.0;
    bool repeated = false;
};

// The record of a finished run whose repetitions are the objects, in run order (one without
// --repeat); reads the machine facts. May throw std::bad_alloc.
run_record record_run(const run_context& context, const std::vector<const benchmark*>& objects);

// The record of one finished object, with its own settings as the given ones.
run_record record_object(const benchmark* object);

// The repetition's figures derived from its jobs' filed blocks, as complete_variant makes
// them; the variant scores are recomputed.
void derive_variants(repetition_record* repetition);

// The spread of every score over the record's repetitions, and the index of the median one.
spread_record spread_over(const std::vector<repetition_record>& repetitions);
int median_of(const std::vector<repetition_record>& repetitions);

// The verdicts' names as the results file and --compare spell them, by verification_verdict.
constexpr int VERIFICATION_VERDICT_COUNT = 3;
extern const char* const verification_verdict_names[VERIFICATION_VERDICT_COUNT];
