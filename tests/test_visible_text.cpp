// Text from files made safe for a terminal: what a terminal would act on is written out, the
// rest is kept byte for byte.

#include "records/visible_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(VisibleText, ControlsAndBrokenBytesAreWrittenOutAndEverythingElseIsKept) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        // A std::string and not a pointer, because "A\0B"s carries its length and keeps the bytes
        // after the NUL. Some literals below are split in two since a hex escape takes every hex
        // digit that follows: "\x9B2J" would read the 2 as part of the escape.
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "Manual, Non optimized", "Manual, Non optimized"},
        {"UTF-8 beyond ASCII", "\xC3\xB6\xE6\x97\xA5 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\xC3\xB6\xE6\x97\xA5 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"backslash", "C:\\runs\\a.json", "C:\\runs\\a.json"},
        {"erase line and carriage return", "x\x1b[2K\rfake", "x\\u001b[2K\\u000dfake"},
        {"clear screen, hidden text", "\x1b[2J\x1b[8mhidden", "\\u001b[2J\\u001b[8mhidden"},
        {"window title", "\x1b]0;pwned\x07", "\\u001b]0;pwned\\u0007"},
        {"NUL inside", "A\0B"s, "A\\u0000B"},
        {"line feed, tab, DEL", "a\nb\tc\x7f", "a\\u000ab\\u0009c\\u007f"},
        {"C1 control sequence introducer",
         "\xC2\x9B"
         "2J",
         "\\u009b2J"},
        {"C1 range ends", "\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009f\xC2\xA0"},
        {"bidirectional override", "abc\xE2\x80\xAEgpj.exe", "abc\\u202egpj.exe"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        {"lone continuation byte", "a\x80z", "a\\x80z"},
        {"raw C1 byte",
         "\x9B"
         "2J",
         "\\x9b2J"},
        {"cut sequence at the end", "\xE2\x82", "\\xe2\\x82"},
        {"overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
        {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visible_text(c.text), c.shown) << c.name;
    }
}

namespace {

// The UTF-8 bytes of a code point below U+10000.
std::string utf8_of(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 + 6 bits: 0x9F gives 0xC0 | 2 and 0x80 | 0x1F, the bytes C2 9F.
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes carry 4 + 6 + 6 bits: 0x2028 gives E2 80 A8.
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

// The middle between two letters, so that an escape must end where the character does.
std::string between_letters(const std::string& middle) {
    std::string text = "a";
    text += middle;
    text += 'b';
    return text;
}

} // namespace

TEST(VisibleText, EveryEscapedRangeIsEscapedAtBothEndsAndItsNeighboursAreKept) {
    const struct {
        const char* name;
        char32_t first;
        char32_t last;
    } ranges[] = {
        {"C0 controls", 0x0000, 0x001F},
        {"DEL and the C1 controls", 0x007F, 0x009F},
        {"line and paragraph separators", 0x2028, 0x2029},
        {"bidirectional embeddings and overrides", 0x202A, 0x202E},
        {"bidirectional isolates", 0x2066, 0x2069},
    };
    // Between the ranges: what a text display shows as it is.
    const char32_t kept[] = {0x0020, 0x007E, 0x00A0, 0x2027, 0x202F, 0x2065, 0x206A};
    for (const auto& range : ranges) {
        for (const char32_t c : {range.first, range.last}) {
            // Room for the backslash, the u, four digits and the terminator, 7 in all; the highest
            // code point here, 0x2069, needs no fifth digit.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            EXPECT_EQ(visible_text(between_letters(utf8_of(c))), between_letters(escape))
                << range.name << ", U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    // The separators end at 0x2029 and the embeddings start at 0x202A, so no kept character lies
    // between those two ranges.
    for (const char32_t c : kept) {
        EXPECT_EQ(visible_text(between_letters(utf8_of(c))), between_letters(utf8_of(c)))
            << "U+" << std::hex << static_cast<unsigned>(c);
    }
}
