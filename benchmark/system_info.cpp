// Probes of the machine: logical processors and the processor brand string.

#include "benchmark/engine.h"
#include "platform/platform.h"

int system_core_count() {
    return platform::logical_processor_count();
}

std::string system_cpu_name() {
    unsigned char bytes[48];
    platform::read_brand_bytes(bytes);
    // trim_brand_string also stops at the first zero byte, or takes all 48 bytes.
    return platform::trim_brand_string(bytes);
}
