/*
 * Lays two run records out as aligned text tables, one for the scores and one of kernel rates for
 * each job both records have. Jobs are paired by type and build variant, and their values are
 * first collected as rows, since a column's width depends on the longest label. A score row also
 * carries whether its difference lies within the spread of the repetitions, which decides the mark
 * and the note below the score table. The helpers append to one string and keep no state of their
 * own.
 */
#include "report/comparison_tables.h"

#include "report/printing_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int value_width = 12;
constexpr int ratio_width = 8;
constexpr const char* not_significant_mark = " ~";

// The spread of the job's score in a repeated run; null otherwise.
const score_spread* spread_of_job(const run_record& record, const job_record& like) {
    // The spread is consulted only for a repeated run; a null result later means that no statement
    // about significance is made.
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

// Whether the difference of two repeated scores lies within their combined spread.
bool within_spread(double baseline, double current, const score_spread* a, const score_spread* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    // Standard deviations combine as the root of the sum of their squares: 3 and 4 give 5, so
    // scores of 100 and 105 count as within the spread, while 100 and 106 do not.
    const double combined = std::hypot(a->standard_deviation, b->standard_deviation);
    return std::fabs(current - baseline) <= combined;
}

// One line of a table, with values still unformatted. The ratio is not stored but computed from
// the two values where it is needed, so a baseline of 0 gives infinity or NaN there and the row is
// never marked.
struct table_row {
    std::string label;
    double baseline;
    double current;
    bool not_significant;

    // Only a ratio that is shown can be marked.
    bool marked() const { return not_significant && std::isfinite(current / baseline); }
};

// Values from a file can be as long as a double prints (1e308 has 309 digits): the line is
// measured first, never cut.
template <typename... Values>
void append_line(std::string& out, const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) {
        return;
    }
    const std::size_t end = out.size();
    // The extra byte is for the terminating NUL that snprintf writes; the second resize takes it
    // off again, so that the next line joins directly.
    out.resize(end + static_cast<std::size_t>(length) + 1);
    std::snprintf(out.data() + end, static_cast<std::size_t>(length) + 1, format, values...);
    out.resize(end + static_cast<std::size_t>(length));
}

void append_table(std::string& out, const char* heading, const std::vector<table_row>& rows) {
    // The first column is as wide as the heading or the longest label, whichever is longer,
    // measured in bytes. That equals columns only while labels are plain ASCII, as the job and
    // kernel names are.
    std::size_t width = std::string(heading).size();
    for (const table_row& row : rows) {
        width = std::max(width, row.label.size());
    }
    const int label_width = static_cast<int>(width);
    append_line(out, "%-*s %*s %*s %*s\n", label_width, heading, value_width, "baseline",
                value_width, "new", ratio_width, "ratio");
    for (const table_row& row : rows) {
        // The widths are minimums: a longer value pushes the rest of its line to the right and
        // loses no digits. The temporary strings behind c_str() live until the call returns. The
        // mark comes after the ratio's column, so it does not disturb the alignment.
        append_line(out, "%-*s %*s %*s %*s%s\n", label_width, row.label.c_str(), value_width,
                    value_text(row.baseline).c_str(), value_width, value_text(row.current).c_str(),
                    ratio_width, ratio_text(row.current / row.baseline).c_str(),
                    row.marked() ? not_significant_mark : "");
    }
}

const score_spread* spread_if_repeated(const run_record& record, const score_spread& spread) {
    return record.repeated ? &spread : nullptr;
}

} // namespace

// Both enumeration values index name arrays without a check, so they must be in range.
std::string job_label(const job_record& job) {
    return std::string(job_type_names[job.job_type]) + ", " +
           build_variant_names[job.build_variant];
}

const job_record* matching_job(const run_record& record, const job_record& like) {
    for (const job_record& job : record.median().jobs) {
        if (job.job_type == like.job_type && job.build_variant == like.build_variant) {
            return &job;
        }
    }
    return nullptr;
}

std::string comparison_tables(const run_record& a, const run_record& b) {
    std::vector<table_row> scores;
    std::vector<std::pair<std::string, std::vector<table_row>>> kernel_tables;
    // The baseline's jobs set the order of the rows, and a job found in only one of the records is
    // left out.
    for (const job_record& job : a.median().jobs) {
        const job_record* other = matching_job(b, job);
        if (other == nullptr) {
            continue;
        }
        const std::string label = job_label(job);
        const double score = job.block.score;
        const double other_score = other->block.score;
        scores.push_back(table_row{
            label, score, other_score,
            within_spread(score, other_score, spread_of_job(a, job), spread_of_job(b, job))});
        std::vector<table_row> kernels;
        for (int k = 0; k < KERNEL_COUNT; ++k) {
            // Kernel rows are never marked, as spreads are looked up for scores only. The label
            // starts with the kernel's number, counted from 1, such as "3 Inner product".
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
                                             spread_if_repeated(a, a.spread.overall_result),
                                             spread_if_repeated(b, b.spread.overall_result))});
    scores.push_back(table_row{"Optimized score", optimized[0], optimized[1],
                               within_spread(optimized[0], optimized[1],
                                             spread_if_repeated(a, a.spread.optimized_score),
                                             spread_if_repeated(b, b.spread.optimized_score))});
    std::string out;
    append_table(out, "Score", scores);
    // Asks marked() rather than the flag itself, so the note appears exactly when a "~" was
    // printed.
    if (std::any_of(scores.begin(), scores.end(),
                    [](const table_row& row) { return row.marked(); })) {
        out += "~ not significant: the difference lies within the combined standard deviation of "
               "the repetitions\n";
    }
    for (const auto& [label, rows] : kernel_tables) {
        out += "\n" + label + ": kernel rates (MFLOPS)\n";
        append_table(out, "Kernel", rows);
    }
    return out;
}
