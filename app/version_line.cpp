/*
 * Builds the version line in one expression that starts from a std::string, so that each + joins
 * text.
 */
#include "app/version_line.h"

std::string version_line(const benchmark_info& info, const benchmark_build& build) {
    return std::string("morvanic-benchmark ") + info.version + " (" + info.compiler +
           "; optimized " + build.kernel_flags[VARIANT_OPTIMIZED] +
           (build.profile_feedback ? " with profile feedback" : "") + " for " + info.optimized_isa +
           ", non-optimized " + build.kernel_flags[VARIANT_NON_OPTIMIZED] + ")";
}
