// The run record: made once from the finished benchmark objects, then read by every writer.

#include "benchmark/run_record.h"

#include "benchmark/benchmark_object.h"
#include "platform/processor_features.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

program_record program_of(const benchmark* object) {
    const benchmark_build build = benchmark_get_build();
    program_record program;
    program.version = object->version;
    program.compiler = object->compiler;
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        program.kernel_flags[variant] =
            std::string(build.kernel_flags[variant]) + " " + build.common_kernel_flags;
    }
    // Read from the instance in the object's environment, which is the one the jobs ran, not from
    // the build description.
    program.optimized_isa = object->environment.instances[VARIANT_OPTIMIZED]->isa_level;
    program.target_platform = build.target_platform;
    program.profile_feedback = build.profile_feedback;
    program.profile_training = build.profile_training;
    return program;
}

// Leaves host empty, since the object does not know it; record_run fills it in from the context.
machine_record machine_of(const benchmark* object) {
    machine_record machine;
    machine.cpu = object->cpu_name;
    machine.architecture = platform::architecture_name();
    machine.logical_processors = object->info.core_count;
    machine.facts = platform::read_machine_facts();
    return machine;
}

// Goes through the result snapshot instead of the object's raw blocks, so that the variants arrive
// completed and the date and blocks match what benchmark_get_results reports.
repetition_record repetition_of(const benchmark* object) {
    repetition_record repetition;
    benchmark_results results{};
    benchmark_get_results(object, &results);
    repetition.date = results.date;
    std::copy(std::begin(results.variants), std::end(results.variants), repetition.variants);
    for (int i = 0; i < object->job_count; ++i) {
        const benchmark_job& job = object->jobs[i];
        // The values are positional and must follow the field order of job_record. The block comes
        // from the completed variants, not from the object, so that it carries its ratio.
        job_record& filed = repetition.jobs.emplace_back(job_record{
            job.job_type, job.build_variant, job.thread_count, job.time_per_kernel,
            repetition.variants[job.build_variant].blocks[job.job_type], job.probe_before,
            job.probe_after, job.processor_time, job.throughput_before, job.throughput_after});
        // An array member cannot be initialized from another array in the braces above, so the
        // table is copied afterwards, as one run of PASS_COUNT * KERNEL_COUNT doubles.
        std::copy(&job.pass_rates[0][0], &job.pass_rates[0][0] + PASS_COUNT * KERNEL_COUNT,
                  &filed.pass_rates[0][0]);
        filed.passes_known = true;
    }
    repetition.warnings = object->warnings;
    repetition.warning_kinds = object->warning_kinds;
    return repetition;
}

// The settings the object ran with, as the reports print them.
run_settings used_settings(const benchmark* object) {
    // The snapshot supplies the two settings that can differ from the object's own: the core count
    // as the jobs used it and the comment after cutting.
    benchmark_results results{};
    benchmark_get_results(object, &results);
    return run_settings{object->execution_mode, object->time_per_kernel, results.core_count,
                        results.comment};
}

// The warnings as printed: with --repeat each after the repetition it belongs to.
std::vector<std::string> printed_warnings(const run_record& record) {
    std::vector<std::string> printed;
    const std::size_t count = record.repetitions.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Counted from 1 for the reader: index 1 of 3 repetitions gives "repetition 2/3: ".
        const std::string prefix = record.repeated ? "repetition " + std::to_string(i + 1) + "/" +
                                                         std::to_string(count) + ": "
                                                   : "";
        for (const std::string& warning : record.repetitions[i].warnings) {
            printed.push_back(prefix + warning);
        }
    }
    return printed;
}

// Applies score to each repetition in run order and summarizes the values; score is any callable
// that picks one figure from a repetition.
template <typename Score>
score_spread spread_of_score(const std::vector<repetition_record>& repetitions, Score score) {
    std::vector<double> values;
    for (const repetition_record& repetition : repetitions) {
        values.push_back(score(repetition));
    }
    return spread_of(values);
}

} // namespace

// Rebuilds the variants from the jobs alone. The order matters: old figures are cleared so none
// survive for a block without a job, all blocks are filed, and only then is each variant
// completed.
void derive_variants(repetition_record* repetition) {
    for (variant_results& variant : repetition->variants) {
        variant = variant_results{};
    }
    for (const job_record& job : repetition->jobs) {
        repetition->variants[job.build_variant].blocks[job.job_type] = job.block;
    }
    for (variant_results& variant : repetition->variants) {
        complete_variant(&variant);
    }
    // Completing a variant can change its blocks, so they are copied back to keep each job's block
    // equal to the one in the variants.
    for (job_record& job : repetition->jobs) {
        job.block = repetition->variants[job.build_variant].blocks[job.job_type];
    }
}

// Without repetitions the record keeps its default values and no jobs.
spread_record spread_over(const std::vector<repetition_record>& repetitions) {
    spread_record spread;
    if (repetitions.empty()) {
        return spread;
    }
    spread.overall_result = spread_of_score(repetitions, [](const repetition_record& r) {
        return r.variants[VARIANT_NON_OPTIMIZED].score;
    });
    spread.optimized_score = spread_of_score(repetitions, [](const repetition_record& r) {
        return r.variants[VARIANT_OPTIMIZED].score;
    });
    // The first repetition's job list stands for all of them. Scores are looked up by variant and
    // type, not by position in the other repetitions' lists.
    for (const job_record& job : repetitions.front().jobs) {
        spread.jobs.push_back(
            job_spread{job.job_type, job.build_variant,
                       spread_of_score(repetitions, [&](const repetition_record& r) {
                           return r.variants[job.build_variant].blocks[job.job_type].score;
                       })});
    }
    return spread;
}

// Ranks the repetitions by their non-optimized variant. The values keep run order, so the index
// returned also indexes the repetitions.
int median_of(const std::vector<repetition_record>& repetitions) {
    std::vector<double> ranking;
    for (const repetition_record& repetition : repetitions) {
        ranking.push_back(ranking_score(repetition.variants[VARIANT_NON_OPTIMIZED]));
    }
    return median_repetition(ranking);
}

// Needs at least one object, as at(0) throws std::out_of_range on an empty list. Program, machine,
// used settings and verification come from the first object and stand for the whole run; only the
// repetitions are taken from each.
run_record record_run(const run_context& context, const std::vector<const benchmark*>& objects) {
    const benchmark* first = objects.at(0);
    run_record record;
    record.program = program_of(first);
    record.machine = machine_of(first);
    record.machine.host = context.host;
    record.scheduler = context.scheduler;
    record.label = context.label;
    record.given = context.given;
    record.used = used_settings(first);
    record.start_time = context.start_time;
    record.wall_seconds = context.wall_seconds;
    record.verification = first->verification;
    for (const benchmark* object : objects) {
        record.repetitions.push_back(repetition_of(object));
    }
    record.repeated = context.repeated;
    // The median, the spread and the printed warnings all read the repetitions, so they come after
    // the loop that files them; printed_warnings also needs the repeated flag set.
    record.median_repetition = median_of(record.repetitions);
    if (record.repeated) {
        record.spread = spread_over(record.repetitions);
    }
    record.warnings = printed_warnings(record);
    // Joined in the same repetition order as printed_warnings uses, so that each kind keeps the
    // index of its warning.
    for (const repetition_record& repetition : record.repetitions) {
        record.warning_kinds.insert(record.warning_kinds.end(), repetition.warning_kinds.begin(),
                                    repetition.warning_kinds.end());
    }
    return record;
}

// Host, scheduler, label and times keep their defaults. With repeated false, the record gets no
// spread and its warnings no prefix.
run_record record_object(const benchmark* object) {
    run_context context;
    context.given = run_settings{object->execution_mode, object->time_per_kernel,
                                 object->core_count, object->comment};
    return record_run(context, {object});
}

const char* const verification_verdict_names[VERIFICATION_VERDICT_COUNT] = {"not run", "passed",
                                                                            "failed"};

// Pass rates that are not known are all zero, so the flag is checked first and NaN returned
// instead of a figure computed from them.
double pass_spread(const job_record& job) {
    return job.passes_known ? pass_spread(job.pass_rates)
                            : std::numeric_limits<double>::quiet_NaN();
}

double speed_change(const job_record& job) {
    return probe_change(job.probe_before, job.probe_after);
}

double throughput_change(const job_record& job) {
    return probe_change(job.throughput_before, job.throughput_after);
}

double largest_pass_disagreement(const repetition_record& repetition) {
    double largest = std::numeric_limits<double>::quiet_NaN();
    const std::vector<job_record>& jobs = repetition.jobs;
    // Starts at 1 because job 0 is necessarily the first of its variant. The search below always
    // succeeds, at the latest on the job itself.
    for (std::size_t later = 1; later < jobs.size(); ++later) {
        const auto first = std::find_if(jobs.begin(), jobs.end(), [&](const job_record& job) {
            return job.build_variant == jobs[later].build_variant;
        });
        // A job that finds itself is the first of its variant and has nothing to be compared with.
        if (first == jobs.begin() + later || !first->passes_known || !jobs[later].passes_known) {
            continue;
        }
        const double disagreement = pass_disagreement(jobs[later].pass_rates, first->pass_rates);
        // Written as a negated <= because largest starts as NaN, where a plain > would never hold.
        // A first value of 0.02 replaces the NaN; a following 0.01 is <= 0.02 and is passed over.
        if (std::isfinite(disagreement) && !(disagreement <= largest)) {
            largest = disagreement;
        }
    }
    return largest;
}
