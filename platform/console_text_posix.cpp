// POSIX implementation: arguments and terminals already carry the bytes the user typed.

#include "platform/console_text.h"

#include <cerrno>

namespace platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool is_console(std::FILE*) {
    return false;
}

int write_console_text(std::FILE* stream, const std::string& text) {
    return std::fputs(text.c_str(), stream) >= 0 ? 0 : errno;
}

} // namespace platform
