// The x86-64 file set: which instruction-set level the processor's feature registers allow,
// the levels' names, and the brand string's trimming.

#include "platform/x86_64_features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace platform::cpu_bit;

// Checks how raw processor feature words become an instruction-set level, how levels map to names
// and back, and how the 48 brand bytes become a processor name. The constants here are the feature
// words a processor of each level would report; the level table removes bits from them or adds
// bits to them. Hand-made inputs cover the decisions, while two tests read the machine they run on
// and compare the platform's one-call answer with the same steps done separately.
constexpr std::uint32_t V2_LEAF1 = SSE3 | SSSE3 | CMPXCHG16B | SSE4_1 | SSE4_2 | POPCNT;
// Contains the v2 bits, so clearing POPCNT from this word tests that v3 also demands what v2 does.
constexpr std::uint32_t V3_LEAF1 = V2_LEAF1 | FMA | MOVBE | OSXSAVE | AVX | F16C;
constexpr std::uint32_t V3_LEAF7 = BMI1 | AVX2 | BMI2;
// Only the AVX-512 bits; a full v4 word is this one combined with V3_LEAF7.
constexpr std::uint32_t AVX512_LEAF7 = AVX512F | AVX512DQ | AVX512CD | AVX512BW | AVX512VL;
// LAHF_SAHF alone is what the v2 case passes, so the case without LZCNT leaves it set.
constexpr std::uint32_t V3_EXTENDED = LAHF_SAHF | LZCNT;
constexpr std::uint64_t YMM_SAVED = XMM_STATE | YMM_STATE;
// Includes the YMM and XMM state, so a system that saves this much also meets the v3 condition.
constexpr std::uint64_t ZMM_SAVED = YMM_SAVED | OPMASK_STATE | ZMM_HI256_STATE | HI16_ZMM_STATE;

struct level_case {
    const char* name;
    // Filled by position in the table: leaf 1, leaf 7, the extended leaf, then the register state
    // the system saves. Swapping two words would still compile, as three of them have the same
    // type.
    platform::cpu_feature_bits bits;
    platform::isa_level expected;
};

} // namespace

// Most rows take away one requirement and expect the next level that still holds: v4 without
// opmask state falls to V3, but v4 without FMA falls to BASELINE, because v3 is then incomplete as
// well. A v2 processor also yields BASELINE, there being no level between. The last row sets every
// bit, so unrelated features must not lower the result.
TEST(X86_64Levels, TheHighestLevelNeedsEveryInstructionAndTheSystemsRegisterState) {
    const level_case cases[] = {
        {"no feature bits", {0, 0, 0, 0}, platform::x86_64::BASELINE},
        {"x86-64-v2 only", {V2_LEAF1, 0, LAHF_SAHF, 0}, platform::x86_64::BASELINE},
        {"no AVX", {V3_LEAF1 & ~AVX, V3_LEAF7, V3_EXTENDED, YMM_SAVED}, platform::x86_64::BASELINE},
        {"AVX2 but the system saves no YMM state",
         {V3_LEAF1, V3_LEAF7, V3_EXTENDED, XMM_STATE},
         platform::x86_64::BASELINE},
        {"AVX2 but XSAVE not enabled (OSXSAVE clear, no xgetbv)",
         {V3_LEAF1 & ~OSXSAVE, V3_LEAF7, V3_EXTENDED, 0},
         platform::x86_64::BASELINE},
        {"AVX2 without FMA",
         {V3_LEAF1 & ~FMA, V3_LEAF7, V3_EXTENDED, YMM_SAVED},
         platform::x86_64::BASELINE},
        {"AVX2 without LZCNT",
         {V3_LEAF1, V3_LEAF7, LAHF_SAHF, YMM_SAVED},
         platform::x86_64::BASELINE},
        {"AVX2 without BMI2",
         {V3_LEAF1, BMI1 | AVX2, V3_EXTENDED, YMM_SAVED},
         platform::x86_64::BASELINE},
        {"AVX2 without a v2 instruction (POPCNT)",
         {V3_LEAF1 & ~POPCNT, V3_LEAF7, V3_EXTENDED, YMM_SAVED},
         platform::x86_64::BASELINE},
        {"x86-64-v3", {V3_LEAF1, V3_LEAF7, V3_EXTENDED, YMM_SAVED}, platform::x86_64::V3},
        {"x86-64-v3, the system saves ZMM state too",
         {V3_LEAF1, V3_LEAF7, V3_EXTENDED, ZMM_SAVED},
         platform::x86_64::V3},
        {"AVX-512F without BW and VL",
         {V3_LEAF1, V3_LEAF7 | AVX512F | AVX512DQ | AVX512CD, V3_EXTENDED, ZMM_SAVED},
         platform::x86_64::V3},
        {"AVX-512 but the system saves no ZMM state",
         {V3_LEAF1, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, YMM_SAVED},
         platform::x86_64::V3},
        {"AVX-512 but the system saves no opmask state",
         {V3_LEAF1, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, ZMM_SAVED & ~OPMASK_STATE},
         platform::x86_64::V3},
        {"AVX-512 without the v3 instructions (no FMA)",
         {V3_LEAF1 & ~FMA, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, ZMM_SAVED},
         platform::x86_64::BASELINE},
        {"x86-64-v4",
         {V3_LEAF1, V3_LEAF7 | AVX512_LEAF7, V3_EXTENDED, ZMM_SAVED},
         platform::x86_64::V4},
        {"x86-64-v4, every other bit set too",
         {~0u, ~0u, ~0u, ~std::uint64_t{0}},
         platform::x86_64::V4},
    };
    for (const level_case& c : cases) {
        EXPECT_EQ(platform::highest_x86_64_level(c.bits), c.expected) << c.name;
    }
}

TEST(X86_64Levels, NamesAreExactAndOnlyTheBuiltLevelsHaveOne) {
    EXPECT_STREQ(platform::architecture_name(), "x86-64");
    // Stops the test when a level is added or removed, a reminder to extend the name table below.
    ASSERT_EQ(platform::isa_level_count(), 3);
    const struct {
        const char* text;
        // Holds nullopt where the text must be refused; matching is exact, so another letter case
        // or a trailing blank is enough.
        std::optional<platform::isa_level> level;
    } cases[] = {
        {"x86-64", platform::x86_64::BASELINE},
        {"x86-64-v3", platform::x86_64::V3},
        {"x86-64-v4", platform::x86_64::V4},
        {"x86-64-v2", std::nullopt},
        {"x86-64-v5", std::nullopt},
        {"avx", std::nullopt},
        {"auto", std::nullopt},
        {"X86-64-V3", std::nullopt},
        {"x86-64-v3 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::isa_level_from_name(c.text), c.level) << c.text;
        // Only an accepted name has a level to dereference; for those the name must survive the
        // round trip through the level and back.
        if (c.level) {
            EXPECT_STREQ(platform::isa_level_name(*c.level), c.text);
        }
    }
}

TEST(X86_64Levels, TheHostLevelIsTheOneItsRegistersAllow) {
    // The expected value is computed on the same machine, so the test does not depend on which
    // processor runs it.
    EXPECT_EQ(platform::highest_runnable_isa_level(),
              platform::highest_x86_64_level(platform::read_cpu_feature_bits()));
}

namespace {

struct brand_case {
    const char* name;
    std::string raw; // up to 48 bytes; the rest is zero
    std::string expected;
};

// Lays the text out as the fixed 48-byte field trim_brand_string reads. Shorter text is followed
// by zeros, longer text is cut at 48, and a zero inside it is copied like any other byte.
std::string trim(const std::string& raw) {
    unsigned char bytes[48] = {};
    std::memcpy(bytes, raw.data(), raw.size() < 48 ? raw.size() : 48);
    return platform::trim_brand_string(bytes);
}

} // namespace

TEST(BrandString, TrimsLeadingBlanksAndStopsAtTheFirstZero) {
    // The row with text after a zero gives its length, 5 + 1 + 6 = 12, since a plain literal would
    // end at the zero and never test the stop.
    const brand_case cases[] = {
        {"plain", "Example CPU 3.0GHz", "Example CPU 3.0GHz"},
        {"right aligned", "        Example CPU @ 2.40GHz", "Example CPU @ 2.40GHz"},
        {"newlines and tabs", "\n\t \tExample", "Example"},
        {"trailing blanks stay", "  Example  ", "Example  "},
        {"all blank", std::string(48, ' '), ""},
        {"empty", "", ""},
        {"text after zero ignored", std::string("Brand\0Hidden", 12), "Brand"},
    };
    for (const brand_case& c : cases) {
        EXPECT_EQ(trim(c.raw), c.expected) << c.name;
    }
}

// With no zero in the field, only its size can end the text.
TEST(BrandString, FortyEightBytesWithoutZeroGiveFortyEightCharacters) {
    std::string full(48, 'x');
    full[0] = ' '; // one leading blank is skipped, so 47 remain
    EXPECT_EQ(trim(std::string(48, 'A')), std::string(48, 'A'));
    EXPECT_EQ(trim(full), std::string(47, 'x'));
}

TEST(BrandString, IsTheProcessorsName) {
    unsigned char bytes[48];
    platform::read_brand_bytes(bytes);
    EXPECT_EQ(platform::processor_name(), platform::trim_brand_string(bytes));
}
