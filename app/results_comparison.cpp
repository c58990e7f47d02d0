#include "app/results_comparison.h"

#include "app/print_text.h"
#include "benchmark/settings_comparison.h"
#include "records/visible_text.h"
#include "report/printing_rules.h"
#include "report/results_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int value_width = 12;
constexpr int ratio_width = 8;
constexpr const char* not_significant_mark = " ~";

struct compared_files {
    const char* baseline_name;
    const char* new_name;
    const run_record& baseline;
    const run_record& current;
};

// Every text from a file or a file name goes through visible_text before it is printed, so
// that a file cannot pass control sequences to the terminal or cut a line short. (Modes,
// verdicts and job names are read as known names and printed as this program's own.)
std::string quoted(const std::string& text) {
    std::string shown = "\"";
    shown += visible_text(text);
    shown += '"';
    return shown;
}

std::string label_of(const job_record& job) {
    return std::string(job_type_names[job.job_type]) + ", " +
           build_variant_names[job.build_variant];
}

// The job of the same type and build variant among the record's shown results.
const job_record* find_job(const run_record& record, const job_record& like) {
    for (const job_record& job : record.median().jobs) {
        if (job.job_type == like.job_type && job.build_variant == like.build_variant) {
            return &job;
        }
    }
    return nullptr;
}

// The spread of the job's score in a repeated run; null otherwise.
const score_spread* spread_of_job(const run_record& record, const job_record& like) {
    if (!record.repeated) {
        return nullptr;
    }
    for (const job_spread& job : record.spread.jobs) {
        if (job.job_type == like.job_type && job.build_variant == like.build_variant) {
            return &job.score;
        }
    }
    return nullptr;
}

// The differences that make the ratios doubtful, one line each.
std::vector<std::string> doubts(const compared_files& files) {
    const run_record& a = files.baseline;
    const run_record& b = files.current;
    std::vector<std::string> lines;
    auto differ = [&](const char* what, const std::string& x, const std::string& y) {
        if (x != y) {
            lines.push_back(std::string("the ") + what + " differ: " + x + " (baseline), " + y +
                            " (new)");
        }
    };
    differ("processors", quoted(a.machine.cpu), quoted(b.machine.cpu));
    // The settings, compared as the fleet report compares them, but for the repetitions:
    // the comparison weighs each side's own spread (marked "~"), whatever their count.
    for (const settings_difference& difference :
         settings_differences(settings_of(a), settings_of(b))) {
        if (difference.setting != compared_setting::repetitions) {
            differ(difference.facts, visible_text(difference.value),
                   visible_text(difference.other));
        }
    }
    for (const auto& [name, results] :
         {std::pair{files.baseline_name, &a}, std::pair{files.new_name, &b}}) {
        const int verdict = results->verification.verdict;
        if (verdict != VERIFICATION_PASSED) {
            lines.push_back(
                std::string("the cross-check of the kernel instances did not pass in ") +
                quoted(name) + " (" + verification_verdict_names[verdict] + ")");
        }
    }
    for (const auto& [side, mine, other] :
         {std::tuple{"baseline", &a, &b}, std::tuple{"new file", &b, &a}}) {
        for (const job_record& job : mine->median().jobs) {
            if (find_job(*other, job) == nullptr) {
                lines.push_back(std::string("only the ") + side + " has the job " + label_of(job));
            }
        }
    }
    return lines;
}

// Whether the difference of two repeated scores lies within their combined spread.
bool within_spread(double baseline, double current, const score_spread* a, const score_spread* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const double combined = std::hypot(a->standard_deviation, b->standard_deviation);
    return std::fabs(current - baseline) <= combined;
}

struct table_row {
    std::string label;
    double baseline;
    double current;
    bool not_significant;
};

void print_table(std::FILE* out, const char* heading, const std::vector<table_row>& rows) {
    std::size_t width = std::string(heading).size();
    for (const table_row& row : rows) {
        width = std::max(width, row.label.size());
    }
    const int label_width = static_cast<int>(width);
    print_text(out, "%-*s %*s %*s %*s\n", label_width, heading, value_width, "baseline",
               value_width, "new", ratio_width, "ratio");
    for (const table_row& row : rows) {
        const double ratio = row.current / row.baseline;
        char ratio_text[64] = "-";
        if (std::isfinite(ratio)) {
            std::snprintf(ratio_text, sizeof ratio_text, "%.2f", ratio);
        }
        print_text(out, "%-*s %*s %*s %*s%s\n", label_width, row.label.c_str(), value_width,
                   value_text(row.baseline).c_str(), value_width, value_text(row.current).c_str(),
                   ratio_width, ratio_text,
                   row.not_significant && std::isfinite(ratio) ? not_significant_mark : "");
    }
}

void print_comparison(std::FILE* out, const compared_files& files) {
    const run_record& a = files.baseline;
    const run_record& b = files.current;
    print_text(out, "Baseline: %s\n", visible_text(files.baseline_name).c_str());
    print_text(out, "New:      %s\n", visible_text(files.new_name).c_str());
    for (const std::string& line : doubts(files)) {
        print_text(out, "Warning: %s\n", line.c_str());
    }
    print_text(out, "\n");

    std::vector<table_row> scores;
    std::vector<std::pair<std::string, std::vector<table_row>>> kernel_tables;
    for (const job_record& job : a.median().jobs) {
        const job_record* other = find_job(b, job);
        if (other == nullptr) {
            continue;
        }
        const std::string label = label_of(job);
        const double score = job.block.score;
        const double other_score = other->block.score;
        scores.push_back(table_row{
            label, score, other_score,
            within_spread(score, other_score, spread_of_job(a, job), spread_of_job(b, job))});
        std::vector<table_row> kernels;
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            kernels.push_back(table_row{std::to_string(k + 1) + " " + kernel_names[k],
                                        job.block.rates[k], other->block.rates[k], false});
        }
        kernel_tables.emplace_back(label, std::move(kernels));
    }
    const double overall[2] = {a.median().variants[VARIANT_NON_OPTIMIZED].score,
                               b.median().variants[VARIANT_NON_OPTIMIZED].score};
    const double optimized[2] = {a.median().variants[VARIANT_OPTIMIZED].score,
                                 b.median().variants[VARIANT_OPTIMIZED].score};
    scores.push_back(table_row{"OVERALL RESULT", overall[0], overall[1],
                               within_spread(overall[0], overall[1],
                                             a.repeated ? &a.spread.overall_result : nullptr,
                                             b.repeated ? &b.spread.overall_result : nullptr)});
    scores.push_back(table_row{"Optimized score", optimized[0], optimized[1],
                               within_spread(optimized[0], optimized[1],
                                             a.repeated ? &a.spread.optimized_score : nullptr,
                                             b.repeated ? &b.spread.optimized_score : nullptr)});
    print_table(out, "Score", scores);
    if (std::any_of(scores.begin(), scores.end(), [](const table_row& row) {
            return row.not_significant && std::isfinite(row.current / row.baseline);
        })) {
        print_text(out, "~ not significant: the difference lies within the combined standard "
                        "deviation of the repetitions\n");
    }
    for (const auto& [label, rows] : kernel_tables) {
        print_text(out, "\n%s: kernel rates (MFLOPS)\n", label.c_str());
        print_table(out, "Kernel", rows);
    }
}

} // namespace

exit_status compare_results_files(const char* baseline_file, const char* new_file, std::FILE* out,
                                  std::FILE* err) {
    std::optional<run_record> read[2];
    const char* names[2] = {baseline_file, new_file};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        read[i] = read_results_file(names[i], &error);
        if (!read[i]) {
            print_text(err, "morvanic-benchmark: cannot compare %s: %s\n", quoted(names[i]).c_str(),
                       error.c_str());
            return EXIT_STATUS_BAD_INPUT;
        }
    }
    print_comparison(out, compared_files{baseline_file, new_file, *read[0], *read[1]});
    return EXIT_STATUS_OK;
}
