/*
 * Lays the listed kernel instances out as a table of pointers in list order, handed out whole or
 * indexed by level.
 */
#include "benchmark/optimized_instances.h"

namespace {

const suite_instance* const by_level[] = {
#define MORVANIC_OPTIMIZED_INSTANCE(space, entry_name) &space::instance,
#include "kernels/optimized_instance_list.h"
#undef MORVANIC_OPTIMIZED_INSTANCE
};

} // namespace

std::span<const suite_instance* const> optimized_instances() {
    return by_level;
}

const suite_instance& optimized_instance(platform::isa_level level) {
    return *by_level[level];
}
