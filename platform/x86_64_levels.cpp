// The x86-64 file set's answers to the processor-features questions.

#include "platform/x86_64_features.h"

#include <cstring>

namespace platform {

namespace {

// The index of a name is its level, so the order must match BASELINE, V3 and V4.
const char* const level_names[] = {"x86-64", "x86-64-v3", "x86-64-v4"};

bool has_all(std::uint64_t value, std::uint64_t wanted) {
    // Comparing with wanted demands every bit: value 5 with wanted 7 gives 5 and fails, where a
    // test for non-zero would pass.
    return (value & wanted) == wanted;
}

} // namespace

const char* detail::architecture_name() {
    return "x86-64";
}

const char* const* detail::isa_level_names(int* count) {
    *count = static_cast<int>(std::size(level_names));
    // The array has static storage, so the pointer stays valid after the return.
    return level_names;
}

isa_level detail::detect_highest_isa_level() {
    return highest_x86_64_level(read_cpu_feature_bits());
}

std::string detail::read_processor_name() {
    unsigned char bytes[48];
    read_brand_bytes(bytes);
    return trim_brand_string(bytes);
}

isa_level highest_x86_64_level(const cpu_feature_bits& bits) {
    using namespace cpu_bit;
    const bool v3 = has_all(bits.leaf1_ecx, SSE3 | SSSE3 | FMA | CMPXCHG16B | SSE4_1 | SSE4_2 |
                                                MOVBE | POPCNT | OSXSAVE | AVX | F16C) &&
                    has_all(bits.leaf7_ebx, BMI1 | AVX2 | BMI2) &&
                    has_all(bits.leaf80000001_ecx, LAHF_SAHF | LZCNT) &&
                    has_all(bits.xcr0, XMM_STATE | YMM_STATE);
    if (!v3) {
        return x86_64::BASELINE;
    }
    // Reached only when v3 holds, so just the additional bits are tested. The three states make
    // 0xE0: a system with xcr0 at 0x07 saves no AVX-512 registers and gets V3 even if the
    // processor has the instructions.
    const bool v4 = has_all(bits.leaf7_ebx, AVX512F | AVX512DQ | AVX512CD | AVX512BW | AVX512VL) &&
                    has_all(bits.xcr0, OPMASK_STATE | ZMM_HI256_STATE | HI16_ZMM_STATE);
    return v4 ? x86_64::V4 : x86_64::V3;
}

std::string trim_brand_string(const unsigned char bytes[48]) {
    const char* text = reinterpret_cast<const char*>(bytes);
    // A brand that fills all 48 bytes has no terminator of its own.
    std::size_t length = strnlen(text, 48);
    std::size_t start = 0;
    // Some processors right-align their brand with leading spaces.
    while (start < length && (text[start] == '\n' || text[start] == '\t' || text[start] == ' ')) {
        ++start;
    }
    // A brand of nothing but blanks leaves start equal to length and gives an empty string.
    return std::string(text + start, length - start);
}

} // namespace platform
