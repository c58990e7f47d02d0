#pragma once
// The 64-bit Arm answers behind platform/processor_features.h: the instruction-set levels that
// the optimized kernels are built for, which of them this processor and its operating system
// can run (the hardware capabilities Linux hands every process, getauxval(AT_HWCAP)), and the
// processor's name from its implementer and part numbers (the MIDR register), since Arm
// processors carry no brand string. Only platform/ and its tests include this.

#include "platform/processor_features.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The levels, in the order of isa_level_name: "armv8-a", "armv8.2-a+sve".
namespace aarch64 {
constexpr isa_level BASELINE = 0; // every 64-bit Arm processor: floating point and Advanced SIMD
constexpr isa_level SVE = 1;      // adds the Scalable Vector Extension (and Armv8.1/8.2, FP16)
} // namespace aarch64

// The bits of AT_HWCAP that the levels need (the kernel's asm/hwcap.h). Linux sets a bit only
// when the processor has the feature and the kernel itself supports it: HWCAP_SVE also says
// that the kernel saves the SVE registers on every thread switch.
namespace hwcap_bit {
constexpr std::uint64_t FP = 1u << 0;
constexpr std::uint64_t ASIMD = 1u << 1;
constexpr std::uint64_t CRC32 = 1u << 7;
constexpr std::uint64_t ATOMICS = 1u << 8;   // Armv8.1 large system extensions
constexpr std::uint64_t FPHP = 1u << 9;      // half-precision floating point
constexpr std::uint64_t ASIMDHP = 1u << 10;  // half-precision Advanced SIMD
constexpr std::uint64_t CPUID = 1u << 11;    // the kernel emulates reading MIDR_EL1 and friends
constexpr std::uint64_t ASIMDRDM = 1u << 12; // Armv8.1 rounding double multiply
constexpr std::uint64_t SVE = 1u << 22;
} // namespace hwcap_bit

// The highest level whose every instruction the processor has and the kernel supports. Code
// built with -march=armv8.2-a+sve may use what Armv8.1 and Armv8.2 add (CRC32, LSE atomics,
// RDM) and the half-precision instructions that GCC's SVE implies, so the SVE level needs
// those bits as well.
isa_level highest_aarch64_level(std::uint64_t hwcap);

// A processor's identity from MIDR_EL1 (or /proc/cpuinfo's "CPU implementer" and "CPU part").
struct processor_id {
    unsigned implementer = 0; // bits 31..24
    unsigned part = 0;        // bits 15..4

    bool operator==(const processor_id&) const = default;
};
processor_id processor_id_of_midr(std::uint64_t midr);

// "Arm Neoverse-N1" for a known implementer and part; "Arm part 0xd99" for a known
// implementer only; "implementer 0x00 part 0x051" otherwise.
std::string processor_id_name(processor_id id);

// The processor's name from the text of /proc/cpuinfo: the name of every different core type
// in the order they appear, joined by " + " (a big.LITTLE system: "Arm Cortex-A76 + Arm
// Cortex-A55"); empty when the text names no implementer and part.
std::string processor_name_from_cpuinfo(std::string_view cpuinfo);

} // namespace platform
