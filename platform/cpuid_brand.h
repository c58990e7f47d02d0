#pragma once
// Reading the brand string through the cpuid instruction is the same on every x86-64
// operating system; both implementations include this.

#include <cpuid.h>
#include <cstring>

namespace platform::detail {

inline void read_cpuid_brand_bytes(unsigned char bytes[48]) {
    std::memset(bytes, 0, 48);
    unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest < 0x80000004u) {
        return;
    }
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        unsigned int regs[4] = {0, 0, 0, 0};
        __cpuid_count(0x80000002u + leaf, 0, regs[0], regs[1], regs[2], regs[3]);
        std::memcpy(bytes + 16 * leaf, regs, sizeof regs);
    }
}

} // namespace platform::detail
