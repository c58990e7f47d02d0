// Text from files made safe for a terminal: what a terminal would act on is written out, the
// rest is kept byte for byte.

#include "records/visible_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(VisibleText, ControlsAndBrokenBytesAreWrittenOutAndEverythingElseIsKept) {
    using namespace std::string_literals;
    const struct {
        const char* name;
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
