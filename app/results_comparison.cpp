#include "app/results_comparison.h"

#include "app/console_text.h"
#include "app/front_end.h"
#include "app/results_reading.h"
#include "records/visible_text.h"
#include "report/printing_rules.h"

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
    const read_results& baseline;
    const read_results& current;
};

// Every text from a file or a file name goes through visible_text before it is printed, so
// that a file cannot pass control sequences to the terminal or cut a line short.
std::string quoted(const std::string& text) {
    std::string shown = "\"";
    shown += visible_text(text);
    shown += '"';
    return shown;
}

std::string job_label(const read_job& job) {
    return visible_text(job.type) + ", " + visible_text(job.build_variant);
}

// The differences that make the ratios doubtful, one line each.
std::vector<std::string> doubts(const compared_files& files) {
    const read_results& a = files.baseline;
    const read_results& b = files.current;
    std::vector<std::string> lines;
    auto differ = [&](const char* what, const std::string& x, const std::string& y) {
        if (x != y) {
            lines.push_back(std::string("the ") + what + " differ: " + x + " (baseline), " + y +
                            " (new)");
        }
    };
    differ("processors", quoted(a.cpu), quoted(b.cpu));
    differ("program versions", visible_text(a.version), visible_text(b.version));
    differ("modes", visible_text(a.mode), visible_text(b.mode));
    char seconds[2][64];
    std::snprintf(seconds[0], sizeof seconds[0], "%g s", a.time_per_kernel);
    std::snprintf(seconds[1], sizeof seconds[1], "%g s", b.time_per_kernel);
    differ("times per kernel", seconds[0], seconds[1]);
    differ("thread counts", std::to_string(a.thread_count), std::to_string(b.thread_count));
    for (const auto& [name, results] :
         {std::pair{files.baseline_name, &a}, std::pair{files.new_name, &b}}) {
        if (results->verdict != "passed") {
            lines.push_back(
                std::string("the cross-check of the kernel instances did not pass in ") +
                quoted(name) + " (" + visible_text(results->verdict) + ")");
        }
    }
    for (const auto& [side, mine, other] :
         {std::tuple{"baseline", &a, &b}, std::tuple{"new file", &b, &a}}) {
        for (const read_job& job : mine->jobs) {
            const bool shared =
                std::any_of(other->jobs.begin(), other->jobs.end(), [&](const read_job& o) {
                    return o.type == job.type && o.build_variant == job.build_variant;
                });
            if (!shared) {
                lines.push_back(std::string("only the ") + side + " has the job " + job_label(job));
            }
        }
    }
    return lines;
}

// A value as the reports print it; "-" for one that is not finite.
std::string value_text(double value) {
    if (!std::isfinite(value)) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", score_precision(value), value);
    return text;
}

// Whether the difference of two repeated scores lies within their combined spread.
bool within_spread(double baseline, double current, const std::optional<read_spread>& a,
                   const std::optional<read_spread>& b) {
    if (!a || !b) {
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

const read_job* find_job(const read_results& results, const read_job& like) {
    for (const read_job& job : results.jobs) {
        if (job.type == like.type && job.build_variant == like.build_variant) {
            return &job;
        }
    }
    return nullptr;
}

void print_comparison(std::FILE* out, const compared_files& files) {
    const read_results& a = files.baseline;
    const read_results& b = files.current;
    print_text(out, "Baseline: %s\n", visible_text(files.baseline_name).c_str());
    print_text(out, "New:      %s\n", visible_text(files.new_name).c_str());
    for (const std::string& line : doubts(files)) {
        print_text(out, "Warning: %s\n", line.c_str());
    }
    print_text(out, "\n");

    std::vector<table_row> scores;
    std::vector<std::pair<std::string, std::vector<table_row>>> kernel_tables;
    for (const read_job& job : a.jobs) {
        const read_job* other = find_job(b, job);
        if (other == nullptr) {
            continue;
        }
        const std::string label = job_label(job);
        scores.push_back(
            table_row{label, job.score, other->score,
                      within_spread(job.score, other->score, job.spread, other->spread)});
        std::vector<table_row> kernels;
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            kernels.push_back(table_row{std::to_string(k + 1) + " " + kernel_names[k], job.rates[k],
                                        other->rates[k], false});
        }
        kernel_tables.emplace_back(label, std::move(kernels));
    }
    scores.push_back(table_row{
        "OVERALL RESULT", a.overall_result, b.overall_result,
        within_spread(a.overall_result, b.overall_result, a.overall_spread, b.overall_spread)});
    scores.push_back(table_row{"Optimized score", a.optimized_score, b.optimized_score,
                               within_spread(a.optimized_score, b.optimized_score,
                                             a.optimized_spread, b.optimized_spread)});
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

int compare_results_files(const char* baseline_file, const char* new_file, std::FILE* out,
                          std::FILE* err) {
    std::optional<read_results> read[2];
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
