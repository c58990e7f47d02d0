#include "report/markup_text.h"

#include "records/visible_text.h"

namespace {

const char* const replacement_character = "\xEF\xBF\xBD";

// U+FFFE and U+FFFF are not characters, and XML refuses them.
bool is_noncharacter_at(std::string_view text, std::size_t i) {
    return text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
           (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

// visible_text leaves only well-formed UTF-8 without control characters; what is left to do
// is the markup characters and the two noncharacters.
void append_safe(std::string& out, std::string_view text, bool markup) {
    const std::string visible = visible_text(text);
    const std::string_view shown = visible;
    std::size_t i = 0;
    while (i < shown.size()) {
        if (is_noncharacter_at(shown, i)) {
            out += replacement_character;
            i += 3;
            continue;
        }
        const char c = shown[i];
        if (markup && c == '&') {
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
            out += c;
        }
        ++i;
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
