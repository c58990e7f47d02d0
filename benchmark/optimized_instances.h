#pragma once
// The optimized kernel instances of this build, one per instruction-set level of the
// architecture (platform/processor_features.h), lowest level first.

#include "kernels/suite.h"
#include "platform/processor_features.h"

#include <span>

std::span<const suite_instance* const> optimized_instances();

// The instance compiled for the level (0 to platform::isa_level_count() - 1).
const suite_instance& optimized_instance(platform::isa_level level);
