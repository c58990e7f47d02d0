#include "platform/platform.h"

#include <cstring>

namespace platform {

std::string trim_brand_string(const unsigned char bytes[48]) {
    const char* text = reinterpret_cast<const char*>(bytes);
    // A brand that fills all 48 bytes has no terminator of its own.
    std::size_t length = strnlen(text, 48);
    std::size_t start = 0;
    // Some processors right-align their brand with leading spaces.
    while (start < length && (text[start] == '\n' || text[start] == '\t' || text[start] == ' ')) {
        ++start;
    }
    return std::string(text + start, length - start);
}

} // namespace platform
