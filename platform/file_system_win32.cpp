// Windows implementation of the file operations of the output writers. Every name goes to
// the system as UTF-16, so any name the command line can carry works.

#include "platform/file_system.h"
#include "platform/utf16_win32.h"
#include "platform/windows_error_win32.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

using detail::errno_from_windows_error;
using detail::last_error;

bool is_path_separator(char c) {
    return c == '/' || c == '\\';
}

std::string directory_part(const std::string& file_name) {
    const std::size_t last = file_name.find_last_of("/\\");
    if (last != std::string::npos) {
        return file_name.substr(0, last + 1);
    }
    if (file_name.size() >= 2 && file_name[1] == ':') {
        return file_name.substr(0, 2); // "C:name" lives in drive C's current directory
    }
    return {};
}

int create_new_file(const std::string& file_name, bool text_mode, std::FILE** stream) {
    std::wstring wide;
    if (const int reason = detail::to_utf16(file_name, wide)) {
        return reason;
    }
    // _O_EXCL: the name must be new; a symbolic link at it counts as existing.
    const int flags =
        _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT | (text_mode ? _O_TEXT : _O_BINARY);
    const int descriptor = _wsopen(wide.c_str(), flags, _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return errno;
    }
    std::FILE* opened = _fdopen(descriptor, text_mode ? "wt" : "wb");
    if (opened == nullptr) {
        const int reason = errno;
        _close(descriptor);
        DeleteFileW(wide.c_str());
        return reason;
    }
    *stream = opened;
    return 0;
}

int flush_and_close(std::FILE* stream) {
    int reason = 0;
    if (std::fflush(stream) != 0) {
        reason = errno;
    } else if (_commit(_fileno(stream)) != 0) {
        reason = errno;
    }
    if (std::fclose(stream) != 0 && reason == 0) {
        reason = errno;
    }
    return reason;
}

int check_replaceable(const std::string& file_name) {
    std::wstring wide;
    if (const int reason = detail::to_utf16(file_name, wide)) {
        return reason;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return 0;
        }
        return errno_from_windows_error(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return EISDIR;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return 0; // a link: the move replaces the link itself
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        return EACCES;
    }
    return 0;
}

namespace {

int move_file(const std::string& from, const std::string& to, DWORD flags) {
    std::wstring wide_from;
    std::wstring wide_to;
    if (const int reason = detail::to_utf16(from, wide_from)) {
        return reason;
    }
    if (const int reason = detail::to_utf16(to, wide_to)) {
        return reason;
    }
    if (!MoveFileExW(wide_from.c_str(), wide_to.c_str(), flags)) {
        return last_error();
    }
    return 0;
}

} // namespace

int replace_file(const std::string& from, const std::string& to) {
    // Windows refuses to replace a file while any program has it open, even one that shares
    // it for deletion: another run asking the old report which file it is, a browser or a
    // virus scanner reading it. Such a hold lasts moments, so the move is tried again for up
    // to about three seconds before the refusal counts.
    constexpr int attempts = 60;
    constexpr DWORD pause_milliseconds = 50;
    for (int attempt = 1;; ++attempt) {
        const int reason = move_file(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (reason != EACCES || attempt == attempts) {
            return reason;
        }
        Sleep(pause_milliseconds);
    }
}

int move_to_new_name(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    return move_file(from, to, MOVEFILE_WRITE_THROUGH);
}

int open_file_for_reading(const std::string& file_name, std::FILE** stream) {
    std::wstring wide;
    if (const int reason = detail::to_utf16(file_name, wide)) {
        return reason;
    }
    std::FILE* opened = _wfopen(wide.c_str(), L"rbN");
    if (opened == nullptr) {
        return errno;
    }
    *stream = opened;
    return 0;
}

int remove_file(const std::string& file_name) {
    std::wstring wide;
    if (const int reason = detail::to_utf16(file_name, wide)) {
        return reason;
    }
    return DeleteFileW(wide.c_str()) ? 0 : last_error();
}

void report_oversized_writes_as_errors() {}

unsigned long process_id() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

} // namespace platform
