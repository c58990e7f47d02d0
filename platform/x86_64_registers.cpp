// Reading the processor's feature registers and brand string is the same on every x86-64
// operating system.

#include "platform/x86_64_features.h"

#include <cpuid.h>

#include <cstring>

namespace platform {

namespace {

// XCR0, the register states the operating system saves. The instruction exists only once
// the system has enabled XSAVE; the caller checks OSXSAVE first.
std::uint64_t read_xcr0() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ __volatile__("xgetbv" : "=a"(low), "=d"(high) : "c"(0u));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

} // namespace

cpu_feature_bits read_cpu_feature_bits() {
    cpu_feature_bits bits{};
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    const unsigned int highest = __get_cpuid_max(0, nullptr);
    if (highest >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        bits.leaf1_ecx = ecx;
    }
    if (highest >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        bits.leaf7_ebx = ebx;
    }
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000001u) {
        __cpuid(0x80000001u, eax, ebx, ecx, edx);
        bits.leaf80000001_ecx = ecx;
    }
    if ((bits.leaf1_ecx & cpu_bit::OSXSAVE) != 0) {
        bits.xcr0 = read_xcr0();
    }
    return bits;
}

void read_brand_bytes(unsigned char bytes[48]) {
    std::memset(bytes, 0, 48);
    if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000004u) {
        return;
    }
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        unsigned int regs[4] = {0, 0, 0, 0};
        __cpuid_count(0x80000002u + leaf, 0, regs[0], regs[1], regs[2], regs[3]);
        std::memcpy(bytes + 16 * leaf, regs, sizeof regs);
    }
}

} // namespace platform
