#include "report/markup_text.h"

#include <cstdio>

namespace {

const char* const replacement_character = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not).
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continues = [&](std::size_t i) {
        return i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continues(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continues(1) || !continues(2)) {
            return 0;
        }
        const unsigned char second = byte(1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0)) {
            return 0;
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continues(1) || !continues(2) || !continues(3)) {
            return 0;
        }
        const unsigned char second = byte(1);
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

// U+FFFE and U+FFFF are not characters, and XML refuses them.
bool is_noncharacter(std::string_view sequence) {
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

void append_safe(std::string& out, std::string_view text, bool markup) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = utf8_sequence_length(text.substr(i));
        if (length == 0 || is_noncharacter(text.substr(i, length))) {
            out += replacement_character;
            i += length == 0 ? 1 : length;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (markup && c == '&') {
            out += "&amp;";
        } else if (markup && c == '<') {
            out += "&lt;";
        } else if (markup && c == '>') {
            out += "&gt;";
        } else if (markup && c == '"') {
            out += "&quot;";
        } else if (markup && c == '\'') {
            out += "&#39;";
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
}

} // namespace

void append_shown_text(std::string& out, std::string_view text) {
    append_safe(out, text, false);
}

void append_markup_text(std::string& out, std::string_view text) {
    append_safe(out, text, true);
}

std::string shown_text(std::string_view text) {
    std::string out;
    append_shown_text(out, text);
    return out;
}

std::string markup_text(std::string_view text) {
    std::string out;
    append_markup_text(out, text);
    return out;
}
