#include "app/summary.h"

namespace {

void print_score(std::FILE* out, const char* label, double score) {
    std::fprintf(out, "%-14s - %-6.*f", label, score_precision(score), score);
}

} // namespace

void print_summary(std::FILE* out, const benchmark_results& results) {
    // Only the non-optimized results appear here; the optimized ones go to the reports.
    const variant_results& variant = results.variants[VARIANT_NON_OPTIMIZED];
    print_score(out, "OVERALL RESULT", variant.score);
    std::fprintf(out, "\n\n");
    for (int type = JOB_MANUAL; type < JOB_TYPE_COUNT; ++type) {
        const result_block& block = variant.blocks[type];
        if (!block.valid) {
            continue;
        }
        print_score(out, job_type_names[type], block.score);
        // The single-core job is what the others are measured against.
        if (type != JOB_SINGLE_CORE) {
            std::fprintf(out, " (ratio x%.1f)", block.ratio);
        }
        std::fprintf(out, "\n");
    }
}
