#pragma once
// The x86-64 answers behind platform/processor_features.h: the instruction-set levels that
// the optimized kernels are built for, and which of them this processor and its operating
// system can run. A level needs both: the processor's instructions (cpuid) and the operating
// system's saving of the wider registers on every thread switch (the XCR0 register, read with
// xgetbv). Also the processor's brand string. Only platform/ and its tests include this.

#include "platform/processor_features.h"

#include <cstdint>
#include <string>

namespace platform {

// The levels, in the order of isa_level_name: "x86-64", "x86-64-v3", "x86-64-v4".
namespace x86_64 {
constexpr isa_level BASELINE = 0; // every x86-64 processor: SSE2
constexpr isa_level V3 = 1;       // adds AVX, AVX2, FMA, BMI1, BMI2, F16C, LZCNT, MOVBE
constexpr isa_level V4 = 2;       // adds AVX-512 F, BW, CD, DQ and VL
} // namespace x86_64

// The registers the decision reads. Those of a cpuid leaf the processor lacks are zero, and
// so is xcr0 while the operating system has not enabled XSAVE (xgetbv would fault then).
struct cpu_feature_bits {
    std::uint32_t leaf1_ecx;        // cpuid 1: ECX
    std::uint32_t leaf7_ebx;        // cpuid 7, subleaf 0: EBX
    std::uint32_t leaf80000001_ecx; // cpuid 0x80000001: ECX
    std::uint64_t xcr0;             // xgetbv(0): the register states the system saves
};

// The bits that the levels need, by register.
namespace cpu_bit {
// cpuid 1, ECX
constexpr std::uint32_t SSE3 = 1u << 0;
constexpr std::uint32_t SSSE3 = 1u << 9;
constexpr std::uint32_t FMA = 1u << 12;
constexpr std::uint32_t CMPXCHG16B = 1u << 13;
constexpr std::uint32_t SSE4_1 = 1u << 19;
constexpr std::uint32_t SSE4_2 = 1u << 20;
constexpr std::uint32_t MOVBE = 1u << 22;
constexpr std::uint32_t POPCNT = 1u << 23;
constexpr std::uint32_t OSXSAVE = 1u << 27; // the system has enabled XSAVE and xgetbv
constexpr std::uint32_t AVX = 1u << 28;
constexpr std::uint32_t F16C = 1u << 29;
// cpuid 7, subleaf 0, EBX
constexpr std::uint32_t BMI1 = 1u << 3;
constexpr std::uint32_t AVX2 = 1u << 5;
constexpr std::uint32_t BMI2 = 1u << 8;
constexpr std::uint32_t AVX512F = 1u << 16;
constexpr std::uint32_t AVX512DQ = 1u << 17;
constexpr std::uint32_t AVX512CD = 1u << 28;
constexpr std::uint32_t AVX512BW = 1u << 30;
constexpr std::uint32_t AVX512VL = 1u << 31;
// cpuid 0x80000001, ECX
constexpr std::uint32_t LAHF_SAHF = 1u << 0;
constexpr std::uint32_t LZCNT = 1u << 5;
// XCR0: register states the system saves
constexpr std::uint64_t XMM_STATE = 1u << 1;
constexpr std::uint64_t YMM_STATE = 1u << 2;
constexpr std::uint64_t OPMASK_STATE = 1u << 5;
constexpr std::uint64_t ZMM_HI256_STATE = 1u << 6;
constexpr std::uint64_t HI16_ZMM_STATE = 1u << 7;
} // namespace cpu_bit

// The highest level whose every instruction the processor has and whose registers the
// system saves. A level includes the ones below it: x86-64-v3 code may use any x86-64-v2
// instruction (SSE3 to SSE4.2, POPCNT, CMPXCHG16B, LAHF/SAHF) as well.
isa_level highest_x86_64_level(const cpu_feature_bits& bits);

// This processor's registers, read with cpuid and xgetbv.
cpu_feature_bits read_cpu_feature_bits();

// The 48 raw bytes of the processor brand string (cpuid leaves 0x80000002 to 0x80000004,
// registers EAX, EBX, ECX, EDX of each, little-endian). All zero when the processor has no
// brand string.
void read_brand_bytes(unsigned char bytes[48]);

// The brand text of 48 raw bytes: up to the first zero byte (or all 48), without leading
// newlines, tabs and spaces. Trailing blanks stay.
std::string trim_brand_string(const unsigned char bytes[48]);

} // namespace platform
