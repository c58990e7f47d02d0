// Windows implementation: arguments read as UTF-16 from the system, and text written to a
// console as UTF-16 through the console itself.

#include "platform/console_text.h"
#include "platform/utf16_win32.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>

namespace platform {

// Falls back to argv as given when the system cannot split the command line.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    // Frees the array on every way out, also when building a string throws.
    struct local_free {
        wchar_t** memory;
        ~local_free() { LocalFree(memory); }
    } release{wide};

    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(detail::to_utf8(wide[i]));
    }
    return arguments;
}

namespace {

HANDLE handle_of(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    return descriptor < 0 ? INVALID_HANDLE_VALUE
                          : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

} // namespace

bool is_console(std::FILE* stream) {
    // GetConsoleMode fails for a file or a pipe, so its success is the test; the mode itself is
    // not used.
    DWORD mode = 0;
    const HANDLE handle = handle_of(stream);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

int write_console_text(std::FILE* stream, const std::string& text) {
    std::wstring wide;
    // Converting comes first, so text that cannot be converted fails before anything is flushed or
    // written.
    if (const int reason = detail::to_utf16(text, wide)) {
        return reason;
    }
    // The console write bypasses the stream's buffer, so earlier text must leave it first to keep
    // the order.
    if (std::fflush(stream) != 0) {
        return errno;
    }
    const HANDLE handle = handle_of(stream);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        // 20000 units go out as 8192, 8192 and 3616.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        // A success that wrote nothing counts as failure, or the loop would never end.
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            return EIO;
        }
        done += written;
    }
    return 0;
}

} // namespace platform
