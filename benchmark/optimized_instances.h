#pragma once
// The optimized kernel instance compiled for each instruction-set level.

#include "kernels/suite.h"
#include "platform/isa_level.h"

const suite_instance& optimized_instance(platform::isa_level level);
