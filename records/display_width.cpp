/*
 * Measures UTF-8 text in display columns and shortens it to a column limit without splitting a
 * character. Both public functions walk the text alike: character_at decodes one character and
 * tells how many bytes to advance, and columns_of looks its code up in two range tables to give 0,
 * 1 or 2 columns. Each code point counts by itself, so the parts of a joined sequence add up.
 */
#include "records/display_width.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Both ends belong to the range; a single character has first equal to last.
struct code_range {
    char32_t first;
    char32_t last;
};

// East Asian Wide (W) and Fullwidth (F) blocks, in order.
constexpr code_range wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks and zero-width characters, which take no column of their own.
constexpr code_range zero_width[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0x302A, 0x302D},   {0x3099, 0x309A}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// The binary search needs ranges sorted and not overlapping. It finds the first range that starts
// after the code, so only the one before can hold it: for 0x2330 in wide that is 0x2329 to 0x232A,
// which ends too early.
template <std::size_t N> bool in(const code_range (&ranges)[N], char32_t code) {
    const auto* after =
        std::upper_bound(std::begin(ranges), std::end(ranges), code,
                         [](char32_t c, const code_range& r) { return c < r.first; });
    return after != std::begin(ranges) && code <= std::prev(after)->last;
}

// The character at text[at]: its code and its length in bytes; a byte that does not begin a
// valid sequence is one character of its own.
std::pair<char32_t, std::size_t> character_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return {lead, 1};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        // Continuation bytes, 0xC0 and 0xC1 (which could only begin overlong forms) and bytes
        // above 0xF4 end up here. Consuming one byte lets decoding resume at the next.
        return {0xFFFD, 1};
    }
    if (at + length > text.size()) {
        return {0xFFFD, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return {0xFFFD, 1};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return {code, length};
}

std::size_t columns_of(char32_t code) {
    // This test must come first: the marks 0x302A to 0x302D and 0x3099 to 0x309A also lie inside
    // wide ranges and would otherwise count as two columns.
    if (in(zero_width, code)) {
        return 0;
    }
    return in(wide, code) ? 2 : 1;
}

} // namespace

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [code, length] = character_at(text, at);
        width += columns_of(code);
        at += length;
    }
    return width;
}

std::string cut_to_width(std::string_view text, std::size_t width) {
    // Without this return, width - 1 below would wrap round to the largest size.
    if (width == 0) {
        return "";
    }
    // The end of the longest beginning within width - 1 columns, found on the way.
    std::size_t kept_end = 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [code, length] = character_at(text, at);
        used += columns_of(code);
        if (used > width) {
            // Cutting "abcdef" to 4 gets here at 'e' with used at 5 and kept_end at 3, so "abc"
            // and the one-column mark fill the 4 columns. A two-column character at the limit can
            // leave the result one column short.
            return std::string(text.substr(0, kept_end)) + "\xE2\x80\xA6";
        }
        at += length;
        // A zero-width mark leaves used unchanged, so it is kept together with the character
        // before it.
        if (used <= width - 1) {
            kept_end = at;
        }
    }
    return std::string(text);
}
