// The build facts of the program, handed in by the build system.

#include "benchmark/engine.h"

#ifndef MORVANIC_OPTIMIZED_FLAGS_TEXT
// Turns macros from the build into a struct of facts; a text macro the build leaves undefined
// reads "unknown", so the file still compiles.
#define MORVANIC_OPTIMIZED_FLAGS_TEXT "unknown"
#endif
#ifndef MORVANIC_UNOPTIMIZED_FLAGS_TEXT
#define MORVANIC_UNOPTIMIZED_FLAGS_TEXT "unknown"
#endif
#ifndef MORVANIC_COMMON_KERNEL_FLAGS_TEXT
#define MORVANIC_COMMON_KERNEL_FLAGS_TEXT "unknown"
#endif
#ifndef MORVANIC_VERSION_TEXT
// engine.cpp stops with an error when this macro is missing, so this fallback helps only where
// this file alone is compiled without it.
#define MORVANIC_VERSION_TEXT "unknown"
#endif
#ifndef MORVANIC_TARGET_PLATFORM_TEXT
#define MORVANIC_TARGET_PLATFORM_TEXT "unknown"
#endif
#ifndef MORVANIC_PROFILE_FEEDBACK_USED
// Must expand to a number, not a text, because it is compared with 0 below.
#define MORVANIC_PROFILE_FEEDBACK_USED 0
#endif
#ifndef MORVANIC_PROFILE_TRAINING_TEXT
#define MORVANIC_PROFILE_TRAINING_TEXT "unknown"
#endif

benchmark_build benchmark_get_build() {
    benchmark_build build{};
    build.kernel_flags[VARIANT_NON_OPTIMIZED] = MORVANIC_UNOPTIMIZED_FLAGS_TEXT;
    build.kernel_flags[VARIANT_OPTIMIZED] = MORVANIC_OPTIMIZED_FLAGS_TEXT;
    build.common_kernel_flags = MORVANIC_COMMON_KERNEL_FLAGS_TEXT;
    build.target_platform = MORVANIC_TARGET_PLATFORM_TEXT;
    build.version = MORVANIC_VERSION_TEXT;
    build.profile_feedback = MORVANIC_PROFILE_FEEDBACK_USED != 0;
    build.profile_training = MORVANIC_PROFILE_TRAINING_TEXT;
    return build;
}
