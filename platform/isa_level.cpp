/*
 * Sorts a processor into one of three instruction-set levels by its feature bits and translates
 * between levels and their names.
 */
#include "platform/isa_level.h"

#include <cstring>

namespace platform {

namespace {

// Indexed by the isa_level value, so the order must match it.
const char* const level_names[ISA_LEVEL_COUNT] = {"x86-64", "x86-64-v3", "x86-64-v4"};

// With wanted 6, value 7 passes and value 4 fails.
bool has_all(std::uint64_t value, std::uint64_t wanted) {
    return (value & wanted) == wanted;
}

} // namespace

const char* isa_level_name(isa_level level) {
    return level_names[level];
}

// Matches exactly, including case; an unknown name leaves *level alone.
bool isa_level_from_name(const char* name, isa_level* level) {
    for (int i = 0; i < ISA_LEVEL_COUNT; ++i) {
        if (std::strcmp(name, level_names[i]) == 0) {
            *level = static_cast<isa_level>(i);
            return true;
        }
    }
    return false;
}

isa_level highest_isa_level(const cpu_feature_bits& bits) {
    using namespace cpu_bit;
    // The xcr0 bits show that the operating system saves the wide registers; without that, AVX
    // instructions fault.
    const bool v3 = has_all(bits.leaf1_ecx, SSE3 | SSSE3 | FMA | CMPXCHG16B | SSE4_1 | SSE4_2 |
                                                MOVBE | POPCNT | OSXSAVE | AVX | F16C) &&
                    has_all(bits.leaf7_ebx, BMI1 | AVX2 | BMI2) &&
                    has_all(bits.leaf80000001_ecx, LAHF_SAHF | LZCNT) &&
                    has_all(bits.xcr0, XMM_STATE | YMM_STATE);
    if (!v3) {
        return ISA_X86_64;
    }
    // Reached only when v3 holds, so AVX-512 bits alone do not raise the level.
    const bool v4 = has_all(bits.leaf7_ebx, AVX512F | AVX512DQ | AVX512CD | AVX512BW | AVX512VL) &&
                    has_all(bits.xcr0, OPMASK_STATE | ZMM_HI256_STATE | HI16_ZMM_STATE);
    return v4 ? ISA_X86_64_V4 : ISA_X86_64_V3;
}

isa_level host_isa_level() {
    return highest_isa_level(read_cpu_feature_bits());
}

} // namespace platform
