// Probes of the machine: logical processors and the processor's name.

#include "benchmark/engine.h"
#include "platform/platform.h"
#include "platform/processor_features.h"

int system_core_count() {
    return platform::logical_processor_count();
}

std::string system_cpu_name() {
    return platform::processor_name();
}
