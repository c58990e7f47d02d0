// The doubts a finished run raises about its own figures.

#include "benchmark/run_warnings.h"

#include "benchmark/statistics.h"
#include "records/warning_kinds.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

void add_warning(benchmark* object, warning_kind kind, std::string text) {
    object->warnings.push_back(std::move(text));
    object->warning_kinds.push_back(kind);
}

std::string job_label(const benchmark_job& job) {
    return std::string(job_type_names[job.job_type]) + " | " +
           build_variant_names[job.build_variant];
}

// "3", "3 and 7", "3, 7 and 12"
std::string kernel_list(const std::vector<int>& kernels) {
    std::string text;
    for (std::size_t i = 0; i < kernels.size(); ++i) {
        if (i > 0) {
            text += i + 1 == kernels.size() ? " and " : ", ";
        }
        text += std::to_string(kernels[i]);
    }
    return text;
}

void warn_about_rates(benchmark* object, const benchmark_job& job) {
    const result_block& block = object->results[job.build_variant][job.job_type];
    std::vector<int> kernels;
    for (int k = 0; k < KERNEL_COUNT; ++k) {
        const double rate = block.rates[k];
        if (!(std::isfinite(rate) && rate > 0.0)) {
            kernels.push_back(k + 1);
        }
    }
    if (!kernels.empty()) {
        add_warning(object, WARNING_RATE_NOT_FINITE,
                    job_label(job) + ": the rate of kernel" + (kernels.size() > 1 ? "s " : " ") +
                        kernel_list(kernels) + " is not finite and positive");
    }
}

void warn_about_clock(benchmark* object) {
    double shortest = 0.0;
    for (int i = 0; i < object->job_count; ++i) {
        const double seconds = object->jobs[i].time_per_kernel;
        if (i == 0 || seconds < shortest) {
            shortest = seconds;
        }
    }
    const double step = object->clock_step;
    if (object->job_count > 0 && shortest < SHORTEST_TIME_IN_CLOCK_STEPS * step) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "the time per kernel (%g s) is shorter than %i steps of the suite's clock "
                      "(%g ms each): the kernel runs are timed too coarsely for exact rates",
                      shortest, SHORTEST_TIME_IN_CLOCK_STEPS, step * 1000.0);
        add_warning(object, WARNING_SHORT_TIME, text);
    }
}

// A probe timed before and after the job that moved beyond its steady noise (largest_drift):
// "<job>: the <what> changed by -15 % during the job (a fixed <work> took 20.5 ms of processor
// time before it and 24.0 ms after it); its score may be off by as much".
void warn_about_probe(benchmark* object, const benchmark_job& job, double before, double after,
                      double largest_drift, const char* what, const char* work) {
    const double change = probe_change(before, after);
    if (std::fabs(change) > largest_drift) {
        char text[320];
        std::snprintf(text, sizeof text,
                      ": the %s changed by %+.0f %% during the job (a fixed %s took %.1f ms of "
                      "processor time before it and %.1f ms after it); its score may be off by "
                      "as much",
                      what, change * 100.0, work, before * 1000.0, after * 1000.0);
        add_warning(object, WARNING_SPEED_CHANGE, job_label(job) + text);
    }
}

// Both probes are timed in the thread's processor time, which stands still while other
// programs run. The chain follows the processor's clock rate; the lanes follow how much work
// a core completes per cycle, which a busy sibling thread of the same physical core takes
// away (on a virtual machine a neighbour on the host) while the clock rate, and so the chain,
// stays as it was.
void warn_about_speed_change(benchmark* object, const benchmark_job& job) {
    warn_about_probe(object, job, job.probe_before, job.probe_after, LARGEST_PROBE_DRIFT,
                     "processor's speed", "chain of operations");
    warn_about_probe(object, job, job.throughput_before, job.throughput_after,
                     LARGEST_THROUGHPUT_DRIFT, "machine's throughput",
                     "run of independent operations");
}

// Each later job of an instance against the first one: the same code keeps the same shape of
// passes on a steady machine, whatever the thread count.
void warn_about_pass_disagreement(benchmark* object) {
    for (int later = 1; later < object->job_count; ++later) {
        const benchmark_job& job = object->jobs[later];
        int first = 0;
        while (object->jobs[first].build_variant != job.build_variant) {
            ++first;
        }
        if (first == later) {
            continue;
        }
        const benchmark_job& other = object->jobs[first];
        const double disagreement = pass_disagreement(job.pass_rates, other.pass_rates);
        if (disagreement > LARGEST_PASS_DISAGREEMENT) {
            char text[320];
            std::snprintf(text, sizeof text,
                          ": its three passes and those of %s differ in shape by %.0f %% (the "
                          "same code keeps the same shape on a steady machine): the machine's "
                          "speed moved during one of the two jobs; their scores may be off by "
                          "as much",
                          job_label(other).c_str(), disagreement * 100.0);
            add_warning(object, WARNING_SPEED_CHANGE, job_label(job) + text);
        }
    }
}

void warn_about_contention(benchmark* object, const benchmark_job& job) {
    const double share = processor_share(job.processor_time, job.thread_count);
    if (!(1.0 - share > LARGEST_HELD_SHARE)) {
        return; // also when the share is unknown
    }
    const double stolen = stolen_share(job.processor_time);
    const bool one = job.thread_count == 1;
    char text[320];
    std::snprintf(
        text, sizeof text, ": other programs%s held the processor%s for %.0f %% of this job",
        stolen >= 0.01 ? " or the hypervisor" : "", one ? "" : "s", (1.0 - share) * 100.0);
    std::string warning = job_label(job) + text;
    if (stolen >= 0.01) {
        std::snprintf(text, sizeof text,
                      " (the hypervisor took %.0f %% of the machine's processor time for other "
                      "guests)",
                      stolen * 100.0);
        warning += text;
    }
    warning += "; its score is too low by about as much";
    add_warning(object, WARNING_CONTENTION, std::move(warning));
}

// Kernels whose readings stayed unusable however they were timed again: the re-timing stopped
// at its budget, so the run ended in time, and the reading it kept is named here.
void warn_about_unclean_kernels(benchmark* object, const benchmark_job& job) {
    std::vector<int> kernels;
    for (int k = 1; k <= KERNEL_COUNT; ++k) {
        if ((job.unclean_kernels >> (k - 1)) & 1U) {
            kernels.push_back(k);
        }
    }
    if (kernels.empty()) {
        return;
    }
    const bool one = kernels.size() == 1;
    char text[256];
    std::snprintf(text, sizeof text,
                  " could not be timed cleanly: other programs held the processor whenever %s "
                  "timed, and timing %s again stopped after %g times the time per kernel; %s "
                  "the last reading and doubtful",
                  one ? "it was" : "they were", one ? "it" : "them", RETIME_BUDGET,
                  one ? "its rate is from" : "their rates are from");
    add_warning(object, WARNING_CONTENTION,
                job_label(job) + ": kernel" + (one ? " " : "s ") + kernel_list(kernels) + text);
}

} // namespace

void collect_run_warnings(benchmark* object) {
    for (int i = 0; i < object->job_count; ++i) {
        warn_about_rates(object, object->jobs[i]);
    }
    warn_about_clock(object);
    for (int i = 0; i < object->job_count; ++i) {
        warn_about_contention(object, object->jobs[i]);
        warn_about_unclean_kernels(object, object->jobs[i]);
    }
    for (int i = 0; i < object->job_count; ++i) {
        warn_about_speed_change(object, object->jobs[i]);
    }
    warn_about_pass_disagreement(object);
}
