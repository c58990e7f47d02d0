/*
 * Reduces a run's record to the settings that affect its scores and lists, as ready-made text,
 * where two runs disagree. settings_of copies the facts out of a run_record, settings_differences
 * compares two such sets, and difference_in_words turns one result into a phrase. Values are
 * compared in the form in which they are shown, so a reported difference is visible in its own
 * text. Every result is told from the side of the first run, so swapping the arguments swaps value
 * and other.
 */
#include "benchmark/settings_comparison.h"

#include <cstdio>

namespace {

// %g keeps six significant digits, and settings_differences compares these texts, so two times
// that differ only beyond that count as equal. 0.05 gives "0.05 s" and 1.0 gives "1 s".
std::string seconds_text(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

std::string counted(int count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// A fact a file does not state (a tool's own file) as a word, not as nothing.
std::string stated(const std::string& text) {
    return text.empty() ? "unknown" : text;
}

// Zero and negative counts both become "unknown", so two runs without the count agree, while a
// known count against a missing one is a difference.
std::string stated(int count) {
    return count > 0 ? std::to_string(count) : "unknown";
}

} // namespace

comparable_settings settings_of(const run_record& record) {
    comparable_settings settings;
    settings.architecture = record.machine.architecture;
    settings.version = record.program.version;
    settings.compiler = record.program.compiler;
    for (int variant = 0; variant < BUILD_VARIANT_COUNT; ++variant) {
        settings.kernel_flags[variant] = record.program.kernel_flags[variant];
    }
    settings.optimized_isa = record.program.optimized_isa;
    settings.profile_feedback = record.program.profile_feedback;
    settings.execution_mode = record.used.execution_mode;
    settings.time_per_kernel = record.used.time_per_kernel;
    settings.thread_count = record.used.core_count;
    // The entries follow the order of the jobs, and the finished text is compared as a whole, so
    // the same jobs in another order would read as a difference.
    for (const job_record& job : record.median().jobs) {
        // Manual jobs pass in either variant, so one run only on the optimized variant still
        // leaves its threads in the text.
        if (job.build_variant != VARIANT_NON_OPTIMIZED && job.job_type != JOB_MANUAL) {
            continue; // both variants run the same jobs
        }
        settings.job_threads += (settings.job_threads.empty() ? "" : ", ") +
                                std::string(job_type_names[job.job_type]) + " " +
                                std::to_string(job.thread_count);
    }
    settings.logical_processors = record.machine.logical_processors;
    return settings;
}

std::vector<settings_difference> settings_differences(const comparable_settings& a,
                                                      const comparable_settings& b) {
    std::vector<settings_difference> differences;
    // facts and verb are stored as bare pointers, so they must outlive the returned list; string
    // literals do.
    auto differ = [&](compared_setting setting, const char* facts, const std::string& value,
                      const std::string& other, const std::string& in_words, const char* verb) {
        if (value != other) {
            differences.push_back({setting, facts, value, other, in_words, verb});
        }
    };
    differ(compared_setting::architecture, "architectures", stated(a.architecture),
           stated(b.architecture), "architecture " + stated(a.architecture), "ran");
    differ(compared_setting::version, "program versions", stated(a.version), stated(b.version),
           "version " + stated(a.version), "ran");
    differ(compared_setting::compiler, "compilers", stated(a.compiler), stated(b.compiler),
           "compiler " + stated(a.compiler), "used");
    // The first index is the run (0 for a, 1 for b), the second the build variant. Only variants 0
    // and 1 are filled in, so another variant would need its own entry here.
    const std::string flags[2][BUILD_VARIANT_COUNT] = {
        {stated(a.kernel_flags[0]), stated(a.kernel_flags[1])},
        {stated(b.kernel_flags[0]), stated(b.kernel_flags[1])}};
    differ(compared_setting::optimized_flags, "optimized instance's flags",
           flags[0][VARIANT_OPTIMIZED], flags[1][VARIANT_OPTIMIZED],
           "optimized flags " + flags[0][VARIANT_OPTIMIZED], "used");
    differ(compared_setting::non_optimized_flags, "non-optimized instance's flags",
           flags[0][VARIANT_NON_OPTIMIZED], flags[1][VARIANT_NON_OPTIMIZED],
           "non-optimized flags " + flags[0][VARIANT_NON_OPTIMIZED], "used");
    differ(compared_setting::optimized_isa, "instruction-set levels", stated(a.optimized_isa),
           stated(b.optimized_isa), "instruction set " + stated(a.optimized_isa), "ran");
    const auto feedback = [](bool with) {
        return std::string(with ? "profile feedback" : "no profile feedback");
    };
    differ(compared_setting::profile_feedback, "optimized builds", feedback(a.profile_feedback),
           feedback(b.profile_feedback),
           std::string("optimized build ") + (a.profile_feedback ? "with" : "without") +
               " profile feedback",
           "had");
    differ(compared_setting::mode, "modes", execution_mode_names[a.execution_mode],
           execution_mode_names[b.execution_mode],
           std::string(execution_mode_names[a.execution_mode]) + " plan", "ran");
    differ(compared_setting::time_per_kernel, "times per kernel", seconds_text(a.time_per_kernel),
           seconds_text(b.time_per_kernel), seconds_text(a.time_per_kernel) + " per kernel", "ran");
    differ(compared_setting::thread_count, "thread counts", std::to_string(a.thread_count),
           std::to_string(b.thread_count), counted(a.thread_count, "thread"), "ran");
    // With 4 threads against 8, "Multi core 4" against "Multi core 8" would only repeat the thread
    // count's difference.
    if (a.thread_count == b.thread_count && a.execution_mode == b.execution_mode) {
        differ(compared_setting::job_threads, "threads per job", a.job_threads, b.job_threads,
               "threads per job " + a.job_threads, "ran");
    }
    // The words need their own case for a missing count, since counted(0, ...) would claim "0
    // logical processors".
    differ(compared_setting::logical_processors, "logical processors", stated(a.logical_processors),
           stated(b.logical_processors),
           a.logical_processors > 0 ? counted(a.logical_processors, "logical processor")
                                    : "logical processors unknown",
           "had");
    return differences;
}

// Only in_words names the fact; other is the bare value. With whose as "the baseline", profile
// feedback reads "optimized build with profile feedback where the baseline had no profile
// feedback".
std::string difference_in_words(const settings_difference& difference, const std::string& whose) {
    return difference.in_words + " where " + whose + " " + difference.verb + " " + difference.other;
}
