// The platform layer: brand-string trimming, processor count, the tick clock and its counter
// conversion.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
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

TEST(Platform, CounterMillisecondsAreExactUpToTheTopOfTheCount) {
    // Expected values are count × 1000 / frequency in exact arithmetic, rounded down.
    constexpr std::uint64_t top = UINT64_MAX;
    const struct {
        const char* name;
        std::uint64_t count;
        std::uint64_t frequency;
        std::uint64_t milliseconds;
    } cases[] = {
        {"10 MHz, zero", 0, 10'000'000, 0},
        {"10 MHz, one tick short of a millisecond", 9'999, 10'000'000, 0},
        {"10 MHz, one millisecond", 10'000, 10'000'000, 1},
        {"10 MHz, past 2^63", 9'223'372'036'864'775'807u, 10'000'000, 922'337'203'686'477},
        {"10 MHz, the top count", top, 10'000'000, 1'844'674'407'370'955},
        {"3 GHz, one tick short of a millisecond", 2'999'999, 3'000'000'000u, 0},
        {"3 GHz, seconds and a remainder", 17'999'999'999u, 3'000'000'000u, 5'999},
        {"3 GHz, the top count", top, 3'000'000'000u, 6'148'914'691'236},
        {"3 GHz, one below the top", top - 1, 3'000'000'000u, 6'148'914'691'236},
        {"ACPI timer, the top count", top, 3'579'545, 5'153'376'776'576'227},
        {"1 kHz: the count itself", top, 1'000, top},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::counter_milliseconds(c.count, c.frequency), c.milliseconds) << c.name;
    }
}

TEST(Platform, ThreadRunsItsFunctionBeforeJoinReturns) {
    int value = 0;
    platform::thread* started =
        platform::start_thread([](void* argument) { *static_cast<int*>(argument) = 42; }, &value);
    ASSERT_NE(started, nullptr);
    platform::join_thread(started);
    EXPECT_EQ(value, 42);
}
