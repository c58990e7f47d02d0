// The platform layer: brand-string trimming, processor count and the tick clock.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct brand_case {
    const char* name;
    std::string raw; // up to 48 bytes; the rest is zero
    std::string expected;
};

std::string trim(const std::string& raw) {
    unsigned char bytes[48] = {};
    std::memcpy(bytes, raw.data(), raw.size() < 48 ? raw.size() : 48);
    return platform::trim_brand_string(bytes);
}

} // namespace

TEST(BrandString, TrimsLeadingBlanksAndStopsAtTheFirstZero) {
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

TEST(BrandString, FortyEightBytesWithoutZeroGiveFortyEightCharacters) {
    std::string full(48, 'x');
    full[0] = ' '; // one leading blank is skipped, so 47 remain
    EXPECT_EQ(trim(std::string(48, 'A')), std::string(48, 'A'));
    EXPECT_EQ(trim(full), std::string(47, 'x'));
}

TEST(Platform, ProcessorCountIsAtLeastOne) {
    EXPECT_GE(platform::logical_processor_count(), 1);
}

TEST(Platform, TickClockNeverRunsBackwards) {
    std::uint64_t first = platform::tick_milliseconds();
    std::uint64_t second = platform::tick_milliseconds();
    EXPECT_LE(first, second);
}

TEST(Platform, ThreadRunsItsFunctionBeforeJoinReturns) {
    int value = 0;
    platform::thread* started =
        platform::start_thread([](void* argument) { *static_cast<int*>(argument) = 42; }, &value);
    ASSERT_NE(started, nullptr);
    platform::join_thread(started);
    EXPECT_EQ(value, 42);
}
