// Windows implementation: arguments read as UTF-16 from the system, and a console switched to
// UTF-8 output while the program runs.

#include "platform/console_text.h"
#include "platform/utf16_win32.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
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

// The code page to restore when the console interrupts the program (Ctrl+C, Ctrl+Break,
// closing the window): the handler runs in a thread of its own while the program ends.
volatile UINT code_page_to_restore = 0;

BOOL WINAPI restore_code_page_on_interrupt(DWORD) {
    if (code_page_to_restore != 0) {
        SetConsoleOutputCP(code_page_to_restore);
    }
    return FALSE; // go on with the default handling, which ends the program
}

bool is_console(DWORD standard_handle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

} // namespace

utf8_console::utf8_console() {
    if (!is_console(STD_OUTPUT_HANDLE) && !is_console(STD_ERROR_HANDLE)) {
        return;
    }
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) {
        return;
    }
    saved_code_page_ = current;
    code_page_to_restore = current;
    SetConsoleCtrlHandler(restore_code_page_on_interrupt, TRUE);
}

utf8_console::~utf8_console() {
    if (saved_code_page_ == 0) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(saved_code_page_);
    SetConsoleCtrlHandler(restore_code_page_on_interrupt, FALSE);
    code_page_to_restore = 0;
}

} // namespace platform
