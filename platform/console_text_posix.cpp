// POSIX implementation: arguments and terminals already carry the bytes the user typed.

#include "platform/console_text.h"

namespace platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

utf8_console::utf8_console() = default;

utf8_console::~utf8_console() = default;

} // namespace platform
