#include "report/printing_rules.h"

#include <cmath>
#include <cstdio>

namespace {

// The longest a finite double prints with "%.3f" or fewer decimals: a sign, 309 digits, the
// point, 3 decimals and the terminating NUL. A value from a file can be that large.
constexpr std::size_t printed_double_room = 1 + 309 + 1 + 3 + 1;

} // namespace

const statistic_row statistic_rows[STATISTIC_ROW_COUNT] = {
    {"Maximum", &result_block::maximum},     {"Average", &result_block::average},
    {"Geometric", &result_block::geometric}, {"Harmonic", &result_block::harmonic},
    {"Minimum", &result_block::minimum},
};

int score_precision(double value) {
    if (value > 100.0) {
        return 0;
    }
    if (value > 10.0) {
        return 1;
    }
    if (value > 1.0) {
        return 2;
    }
    return 3; // also zero, negative values and NaN, for which every comparison fails
}

void print_labelled_score(std::FILE* out, int label_width, const char* label, double score) {
    std::fprintf(out, "%-*s - %-6.*f", label_width, label, score_precision(score), score);
}

int print_job_lines(std::FILE* out, const variant_results& variant, int label_width,
                    const char* line_end) {
    int lines = 0;
    for (int type = JOB_MANUAL; type < JOB_TYPE_COUNT; ++type) {
        const result_block& block = variant.blocks[type];
        if (!block.valid) {
            continue;
        }
        print_labelled_score(out, label_width, job_type_names[type], block.score);
        if (type != JOB_SINGLE_CORE) {
            std::fprintf(out, " (ratio x%.1f)", block.ratio);
        }
        std::fputs(line_end, out);
        ++lines;
    }
    return lines;
}

std::string ratio_text(double ratio) {
    if (!std::isfinite(ratio)) {
        return "-";
    }
    char text[printed_double_room];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

std::string value_text(double value) {
    if (!std::isfinite(value)) {
        return "-";
    }
    char text[printed_double_room];
    std::snprintf(text, sizeof text, "%.*f", score_precision(value), value);
    return text;
}
