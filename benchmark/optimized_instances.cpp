#include "benchmark/optimized_instances.h"

const suite_instance& optimized_instance(platform::isa_level level) {
    static const suite_instance* const by_level[platform::ISA_LEVEL_COUNT] = {
        &suite_optimized::instance,    // x86-64
        &suite_optimized_v3::instance, // x86-64-v3
        &suite_optimized_v4::instance, // x86-64-v4
    };
    return *by_level[level];
}
