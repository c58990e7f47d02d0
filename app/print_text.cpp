/*
 * Formats printf-style text and chooses its way out by the kind of stream: a console gets the
 * finished text in one call to the platform layer, another stream gets it straight from vfprintf.
 */
#include "app/print_text.h"

#include "app/standard_output.h"
#include "platform/console_text.h"

#include <cstdarg>
#include <string>

namespace {

// The formatted text; may throw std::bad_alloc.
std::string formatted(const char* format, std::va_list arguments) {
    std::va_list measuring;
    // Measuring uses up an argument list, so it works on a copy and leaves the original for the
    // second pass.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // A negative length reports a formatting error and gives an empty text.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The size passed includes the terminating zero: 4 for a text of three characters.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

} // namespace

void print_text(std::FILE* out, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (!platform::is_console(out)) {
        std::vfprintf(out, format, arguments);
        va_end(arguments);
        return;
    }
    std::string text;
    try {
        text = formatted(format, arguments);
    } catch (...) {
        // The list must be ended on this way out too, before the exception leaves the function.
        va_end(arguments);
        throw;
    }
    va_end(arguments);
    const int reason = platform::write_console_text(out, text);
    if (reason != 0 && out == stdout) {
        note_standard_output_failure(reason);
    }
}
