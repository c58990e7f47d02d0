// Reading the processor's feature registers is the same on every x86-64 operating system.

#include "platform/isa_level.h"

#include <cpuid.h>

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

} // namespace platform
