#pragma once
// How the program prints its figures: the decimals of a score, the five statistic rows of a
// kernel table and the job lines under the overall result. The console summary and both
// reports follow these rules.

#include "benchmark/engine.h"

#include <cstdio>
#include <string>

// Decimals with which a score, statistic or rate is printed: 0 above 100, 1 above 10, 2 above
// 1, otherwise 3 (also for zero, negative values and NaN).
int score_precision(double value);
// A value as the reports print it, with the decimals of score_precision; "-" for one that is
// not finite.
std::string value_text(double value);
// A ratio of two values as the comparison tables print it, with two decimals; "-" for one
// that is not finite (a missing value on either side).
std::string ratio_text(double ratio);

// The statistics of a kernel table, in the order of its rows.
struct statistic_row {
    const char* label;
    double result_block::*value;
};
constexpr int STATISTIC_ROW_COUNT = 5;
extern const statistic_row statistic_rows[STATISTIC_ROW_COUNT];

// "label - score": the label left-aligned in label_width columns, the score in at least six.
void print_labelled_score(std::FILE* out, int label_width, const char* label, double score);

// One line per valid job of the variant, in job-type order: the job's labelled score and,
// for every job but the single-core one it is measured against, its ratio; each line ends
// with line_end. Returns how many lines were printed.
int print_job_lines(std::FILE* out, const variant_results& variant, int label_width,
                    const char* line_end);
