// Which instruction-set level the processor's feature registers allow, and the levels' names.

#include "platform/isa_level.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::cpu_bit;

// Builds feature masks per register, then runs tables of register contents through
// highest_isa_level and tables of names through isa_level_from_name. A case takes a full set and
// clears one part of it, so a failure points at the single requirement that was missed. The cases
// treat a level as a whole: one missing bit drops the result to the next lower level whose full
// set is present, which is why AVX-512 without FMA falls to the baseline and not to v3.
constexpr std::uint32_t V2_LEAF1 = SSE3 | SSSE3 | CMPXCHG16B | SSE4_1 | SSE4_2 | POPCNT;
constexpr std::uint32_t V3_LEAF1 = V2_LEAF1 | FMA | MOVBE | OSXSAVE | AVX | F16C;
constexpr std::uint32_t V3_LEAF7 = BMI1 | AVX2 | BMI2;
// Holds the AVX-512 bits alone, so the v4 cases combine it with V3_LEAF7.
constexpr std::uint32_t AVX512_LEAF7 = AVX512F | AVX512DQ | AVX512CD | AVX512BW | AVX512VL;
// LAHF_SAHF belongs to v2 and LZCNT is new in v3, so a case that passes LAHF_SAHF alone describes
// a v2 processor.
constexpr std::uint32_t V3_EXTENDED = LAHF_SAHF | LZCNT;
// The low half of a YMM register is its XMM register, so both states must be saved.
constexpr std::uint64_t YMM_SAVED = XMM_STATE | YMM_STATE;
constexpr std::uint64_t ZMM_SAVED = YMM_SAVED | OPMASK_STATE | ZMM_HI256_STATE | HI16_ZMM_STATE;

struct level_case {
    const char* name;
    // Filled in the order leaf 1, leaf 7, extended leaf, enabled register state.
    platform::cpu_feature_bits bits;
    platform::isa_level expected;
};

} // namespace

TEST(IsaLevel, TheHighestLevelNeedsEveryInstructionAndTheSystemsRegisterState) {
    // No level stands for v2, so a processor that stops there is expected to get the baseline.
    const level_case cases[] = {
        {"no feature bits", {0, 0, 0, 0}, platform::ISA_X86_64},
        {"x86-64-v2 only", {V2_LEAF1, 0, LAHF_SAHF, 0}, platform::ISA_X86_64},
        {"no AVX", {V3_LEAF1 & ~AVX, V3_LEAF7, V3_EXTENDED, YMM_SAVED}, platform::ISA_X86_64},
        {"AVX2 but the system saves no YMM state",
         {V3_LEAF1, V3_LEAF7, V3_EXTENDED, XMM_STATE},
         platform::ISA_X86_64},
        {"AVX2 but XSAVE not enabled (OSXSAVE clear, no xgetbv)",
         {V3_LEAF1 & ~OSXSAVE, V3_LEAF7, V3_EXTENDED, 0},
         platform::ISA_X86_64},
        {"AVX2 without FMA",
         {V3_LEAF1 & ~FMA, V3_LEAF7, V3_EXTENDED, YMM_SAVED},
         platform::ISA_X86_64},
        {"AVX2 without LZCNT", {V3_LEAF1, V3_LEAF7, LAHF_SAHF, YMM_SAVED}, platform::ISA_X86_64},
        {"AVX2 without BMI2",
         {V3_LEAF1, BMI1 | AVX2, V3_EXTENDED, YMM_SAVED},
         platform::ISA_X86_64},
        {"AVX2 without a v2 instruction (POPCNT)",
         {V3_LEAF1 & ~POPCNT, V3_LEAF7, V3_EXTENDED, YMM_SAVED},
         platform::ISA_X86_64},
        {"x86-64-v3", {V3_LEAF1, V3_LEAF7, V3_EXTENDED, YMM_SAVED}, platform::ISA_X86_64_V3},
        {"x86-64-v3, the system saves ZMM state too",
         {V3_LEAF1, V3_LEAF7, V3_EXTENDED, ZMM_SAVED},
         platform::ISA_X86_64_V3},
        {"AVX-512F without BW and VL",
         {V3_LEAF1, V3_LEAF7 | AVX512F | AVX512DQ | AVX512CD, V3_EXTENDED, ZMM_SAVED},
         platform::ISA_X86_64_V3},
        {"AVX-512 but the system saves no ZMM state",
         {V3_LEAF1, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, YMM_SAVED},
         platform::ISA_X86_64_V3},
        {"AVX-512 but the system saves no opmask state",
         {V3_LEAF1, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, ZMM_SAVED & ~OPMASK_STATE},
         platform::ISA_X86_64_V3},
        {"AVX-512 without the v3 instructions (no FMA)",
         {V3_LEAF1 & ~FMA, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, ZMM_SAVED},
         platform::ISA_X86_64},
        {"x86-64-v4",
         {V3_LEAF1, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, ZMM_SAVED},
         platform::ISA_X86_64_V4},
        {"x86-64-v4, every other bit set too",
         {~0u, ~0u, ~0u, ~std::uint64_t{0}},
         platform::ISA_X86_64_V4},
    };
    for (const level_case& c : cases) {
        EXPECT_EQ(platform::highest_isa_level(c.bits), c.expected) << c.name;
    }
}

TEST(IsaLevel, NamesAreExactAndOnlyTheBuiltLevelsHaveOne) {
    const struct {
        const char* text;
        bool known;
        platform::isa_level level;
    } cases[] = {
        {"x86-64", true, platform::ISA_X86_64},
        {"x86-64-v3", true, platform::ISA_X86_64_V3},
        {"x86-64-v4", true, platform::ISA_X86_64_V4},
        {"x86-64-v2", false, {}},
        {"x86-64-v5", false, {}},
        {"avx", false, {}},
        {"auto", false, {}},
        {"X86-64-V3", false, {}},
        {"x86-64-v3 ", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        // Differs from the first two known levels, so a call that returned true without storing a
        // level would fail on those rows.
        platform::isa_level level = platform::ISA_X86_64_V4;
        EXPECT_EQ(platform::isa_level_from_name(c.text, &level), c.known) << c.text;
        // The empty level in the rows of unknown names is a filler and is not compared.
        if (c.known) {
            EXPECT_EQ(level, c.level) << c.text;
            // Turns the level back into text, so the two name functions must agree.
            EXPECT_STREQ(platform::isa_level_name(level), c.text);
        }
    }
}
