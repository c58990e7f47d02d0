/*
 * Walks a byte string from front to back, decoding one UTF-8 character at a time, and builds a
 * copy in which controls, reordering characters and broken bytes appear as escapes. The decoder's
 * length both selects the bytes to copy and moves the position on, and a length of 0 marks a
 * broken byte. Nothing is kept between calls.
 */
#include "records/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence that starts at text[at] and its code point, or 0
// when the bytes there are no valid UTF-8 (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF).
std::size_t decode(std::string_view text, std::size_t at, std::uint32_t* code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t smallest = 0;
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
        // Continuation bytes (80 to BF), C0 and C1 (which could only start overlong forms) and F5
        // to FF cannot begin a character.
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code_point = value;
    return length;
}

bool acted_on(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string visible_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    char escape[16];
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t c = 0;
        const std::size_t length = decode(text, at, &c);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
            shown += escape;
            // Only the one byte is skipped, so the bytes after it get their own chance to decode:
            // E2 41 shows as \xe2 followed by A.
            ++at;
            continue;
        }
        if (acted_on(c)) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            shown += escape;
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}
