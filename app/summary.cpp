#include "app/summary.h"

#include "report/printing_rules.h"

namespace {

constexpr int label_width = 14;

} // namespace

void print_summary(std::FILE* out, const benchmark_results& results) {
    // Only the non-optimized results appear here; the optimized ones go to the reports.
    const variant_results& variant = results.variants[VARIANT_NON_OPTIMIZED];
    print_labelled_score(out, label_width, "OVERALL RESULT", variant.score);
    std::fprintf(out, "\n\n");
    print_job_lines(out, variant, label_width, "\n");
}
