// The device names of Windows, checked as plain text so that every system can test them.

#include "platform/guarded_files.h"

#include <array>

namespace platform {

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

// A port's number: one digit, or the superscript one, two or three in UTF-8.
bool is_port_number(std::string_view text) {
    static constexpr std::array<std::string_view, 3> superscripts = {"\xC2\xB9", "\xC2\xB2",
                                                                     "\xC2\xB3"};
    if (text.size() == 1) {
        return text[0] >= '0' && text[0] <= '9';
    }
    for (std::string_view superscript : superscripts) {
        if (text == superscript) {
            return true;
        }
    }
    return false;
}

} // namespace

bool is_windows_device_name(std::string_view component) {
    // Windows drops trailing dots and spaces, then looks at the part before the first dot,
    // again without trailing spaces.
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    for (std::string_view name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (equal_ignoring_case(base, name)) {
            return true;
        }
    }
    if (base.size() < 4) {
        return false;
    }
    const std::string_view prefix = base.substr(0, 3);
    return (equal_ignoring_case(prefix, "COM") || equal_ignoring_case(prefix, "LPT")) &&
           is_port_number(base.substr(3));
}

} // namespace platform
