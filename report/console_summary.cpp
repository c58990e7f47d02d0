/*
 * Prints the median repetition's non-optimized scores and, for a repeated run, how each of those
 * scores spread over the repetitions. For the spread, one score is gathered from every repetition
 * into a list, and spread_of turns the list into the figures of one line. Output goes straight to
 * the given stream.
 */
#include "report/console_summary.h"

#include "report/printing_rules.h"

namespace {

// As wide as "OVERALL RESULT", the longest label printed here, so the dashes of the spread lines
// stand below each other.
constexpr int label_width = 14;

void print_median_summary(std::FILE* out, const repetition_record& median) {
    // Only the non-optimized results appear here; the optimized ones go to the reports.
    const variant_results& variant = median.variants[VARIANT_NON_OPTIMIZED];
    print_labelled_score(out, label_width, "OVERALL RESULT", variant.score);
    std::fprintf(out, "\n\n");
    print_job_lines(out, variant, label_width, "\n");
}

// Each figure gets the precision that suits its own size, so median, minimum and maximum may show
// different numbers of decimals. The coefficient of variation is held as a fraction: 0.015 prints
// as 1.50 %.
void print_spread_line(std::FILE* out, const char* label, const std::vector<double>& values) {
    const score_spread spread = spread_of(values);
    std::fprintf(out, "%-*s - median %.*f, min %.*f, max %.*f, CV %.2f %%\n", label_width, label,
                 score_precision(spread.median), spread.median, score_precision(spread.minimum),
                 spread.minimum, score_precision(spread.maximum), spread.maximum,
                 100.0 * spread.coefficient_of_variation);
}

// One score of the non-optimized variant in every repetition.
template <typename Score>
std::vector<double> scores_over(const std::vector<repetition_record>& repetitions, Score score) {
    std::vector<double> values;
    for (const repetition_record& repetition : repetitions) {
        values.push_back(score(repetition.variants[VARIANT_NON_OPTIMIZED]));
    }
    return values;
}

void print_spread_lines(std::FILE* out, const std::vector<repetition_record>& repetitions) {
    if (repetitions.empty()) {
        return;
    }
    std::fprintf(out, "\n");
    print_spread_line(out, "OVERALL RESULT",
                      scores_over(repetitions, [](const variant_results& v) { return v.score; }));
    // The job lines of the summary: every valid block of a repetition's snapshot.
    const variant_results& first = repetitions.front().variants[VARIANT_NON_OPTIMIZED];
    // The first repetition alone decides which job types get a line, so every repetition must have
    // filled the same blocks; the scores of the others are read without a look at their valid
    // flag.
    for (int type = JOB_MANUAL; type < JOB_TYPE_COUNT; ++type) {
        if (first.blocks[type].valid) {
            print_spread_line(out, job_type_names[type],
                              scores_over(repetitions, [type](const variant_results& v) {
                                  return v.blocks[type].score;
                              }));
        }
    }
}

} // namespace

void write_summary(const run_record& record, std::FILE* out) {
    print_median_summary(out, record.median());
    if (record.repeated) {
        print_spread_lines(out, record.repetitions);
    }
}
