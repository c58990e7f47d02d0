// Windows implementation of the guarded file operations.

#include "platform/file_system.h"
#include "platform/guarded_files.h"
#include "platform/utf16_win32.h"
#include "platform/windows_error_win32.h"

#include <windows.h>

#include <cstring>
#include <thread>

namespace platform {

namespace {

using detail::errno_from_windows_error;
using detail::last_error;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so that is the value with
// nothing to close. A copy would close the handle twice.
struct handle_owner {
    HANDLE value;
    ~handle_owner() {
        if (value != INVALID_HANDLE_VALUE) {
            CloseHandle(value);
        }
    }
};

// A name component's length as the file system counts it: in UTF-16 units.
std::size_t utf16_length(const std::string& component) {
    // 200 letters "é" take 400 bytes in UTF-8 but count as 200 here. A name that cannot be
    // converted is measured in bytes.
    std::wstring wide;
    return detail::to_utf16(component, wide) == 0 ? wide.size() : component.size();
}

// Applies to each component by itself, not to the whole path: 255 units pass, 256 are refused.
constexpr std::size_t LONGEST_COMPONENT = 255;

// The last component without the trailing dots and spaces that Windows drops.
std::wstring comparable_component(const std::string& file_name) {
    // "a.json. ." loses a dot, a space and a dot and becomes "a.json", the name Windows would use
    // for it.
    std::string component = file_name.substr(directory_part(file_name).size());
    while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        component.pop_back();
    }
    std::wstring wide;
    detail::to_utf16(component, wide);
    return wide;
}

// The volume and file index of a directory ("" for the current one); false when it cannot
// be opened.
bool directory_identity(const std::string& directory, BY_HANDLE_FILE_INFORMATION* information) {
    std::wstring wide;
    // The added dot makes "" into "." and "out\" into "out\.", so the current directory needs no
    // case of its own.
    if (detail::to_utf16(directory + ".", wide) != 0) {
        return false;
    }
    // Access 0 asks for neither reading nor writing, which is enough to query the identity.
    // Without FILE_FLAG_BACKUP_SEMANTICS, CreateFileW does not open directories.
    const handle_owner opened{
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    return opened.value != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandle(opened.value, information);
}

file_identity identity_from(const BY_HANDLE_FILE_INFORMATION& information) {
    // Joins the two 32-bit halves of the index: high 1 and low 2 give 4294967298. The high half is
    // widened first, since a 32-bit value cannot be shifted by 32.
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                information.nFileIndexLow};
}

// A name the system passes on as it is, without looking for devices in it.
bool is_verbatim_name(const std::string& file_name) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for \\?\.
    return file_name.rfind("\\\\?\\", 0) == 0;
}

} // namespace

// The checks run from the name to the directory test, then the open, the type and the size, and
// the first that fails sets *reason. *bytes is left alone until all have passed; a failure while
// reading may leave part of the content in it.
bool read_small_regular_file(const std::string& file_name, std::size_t limit, std::string* bytes,
                             std::string* reason, file_identity* identity,
                             const std::function<void()>& after_size_check) {
    // A device name opens the device (a serial port may wait for it), so it goes first.
    if (const std::string unusable =
            is_verbatim_name(file_name) ? std::string() : unusable_file_name(file_name);
        !unusable.empty()) {
        *reason = unusable;
        return false;
    }
    std::wstring wide;
    if (const int error = detail::to_utf16(file_name, wide)) {
        *reason = std::strerror(error);
        return false;
    }
    // Asked before opening, because CreateFileW without backup semantics refuses a directory with
    // an error that does not say it is one. INVALID_FILE_ATTRIBUTES has every bit set, the
    // directory bit too, so it is ruled out first; a missing file goes on to the open, which
    // reports the error.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *reason = std::strerror(EISDIR);
        return false;
    }
    // Full sharing lets other programs write, rename or delete the file while it is read, so the
    // size found below may be out of date by the time of the reads.
    const handle_owner file{CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (file.value == INVALID_HANDLE_VALUE) {
        *reason = std::strerror(last_error());
        return false;
    }
    // Judges what was really opened, which also covers the verbatim names that skipped the check
    // for device names.
    const DWORD type = GetFileType(file.value);
    BY_HANDLE_FILE_INFORMATION information{};
    // Only disk files have an identity to report. If it cannot be read, *identity stays as it was
    // and the reading goes on.
    if (identity != nullptr && type == FILE_TYPE_DISK &&
        GetFileInformationByHandle(file.value, &information)) {
        *identity = identity_from(information);
    }
    if (type != FILE_TYPE_DISK) {
        *reason = std::string("not a regular file (") +
                  (type == FILE_TYPE_PIPE   ? "a named pipe"
                   : type == FILE_TYPE_CHAR ? "a character device"
                                            : "not a file") +
                  ")";
        return false;
    }
    const std::string too_large = "larger than " + std::to_string(limit) + " bytes";
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.value, &size)) {
        *reason = std::strerror(last_error());
        return false;
    }
    // A file of exactly limit bytes is accepted.
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        *reason = too_large;
        return false;
    }
    // Called between the size check and the first read, so a change made here is met by the check
    // inside the loop.
    if (after_size_check) {
        after_size_check();
    }
    bytes->clear();
    bytes->reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.value, buffer, sizeof buffer, &count, nullptr)) {
            *reason = std::strerror(last_error());
            return false;
        }
        // A successful read of 0 bytes is the end of the file. A file that shrank since the size
        // check is therefore returned shorter, without an error.
        if (count == 0) {
            return true;
        }
        // Counts the new block before it is appended, so *bytes stays within limit even when the
        // file keeps growing.
        if (bytes->size() + count > limit) {
            *reason = too_large; // it grew while it was read
            return false;
        }
        bytes->append(buffer, count);
    }
}

bool identity_of(const std::string& file_name, bool follow_links, file_identity* identity) {
    std::wstring wide;
    // Verbatim names skip the name check because the system does not look for devices in them;
    // "\\?\C:\aux" can be an ordinary file.
    if ((!is_verbatim_name(file_name) && !unusable_file_name(file_name).empty()) ||
        detail::to_utf16(file_name, wide) != 0) {
        return false; // no file: a device, or a name no file can have
    }
    // Backup semantics lets directories be opened as well. With FILE_FLAG_OPEN_REPARSE_POINT the
    // link itself is opened, so the identity is the link's and not its target's.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const handle_owner opened{CreateFileW(wide.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, flags, nullptr)};
    BY_HANDLE_FILE_INFORMATION information{};
    if (opened.value == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandle(opened.value, &information)) {
        return false;
    }
    *identity = identity_from(information);
    return true;
}

std::string name_reaching_entry(const std::string& listed_name) {
    // An entry named like a device is refused by name when it is read ("aux.json" is the name
    // of a device on Windows), never opened as the device.
    return listed_name;
}

// Returns the reason why the name cannot be used, or an empty string when nothing speaks against
// it. Each component is tested, not just the last, and the first bad one decides.
std::string unusable_file_name(const std::string& file_name) {
    std::size_t start = 0;
    // For "logs/a.json", 11 characters long, the components span 0 to 4 and 5 to 11, and start
    // then becomes 12 and ends the loop. A trailing separator gives one more, empty component,
    // which is skipped.
    while (start <= file_name.size()) {
        std::size_t end = file_name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = file_name.size();
        }
        const std::string component = file_name.substr(start, end - start);
        // Moved on before the tests, so that the continue below cannot repeat the same component.
        start = end + 1;
        // A drive ("C:") and the "\\?\" and "\\.\" prefixes are no file names.
        if (component.empty() || component == "." || component == ".." || component == "?" ||
            (component.size() == 2 && component[1] == ':')) {
            continue;
        }
        if (is_windows_device_name(component)) {
            return "\"" + component + "\" is the name of a device on Windows";
        }
        if (utf16_length(component) > LONGEST_COMPONENT) {
            return std::strerror(ENAMETOOLONG) + std::string(" (a name in a path may have ") +
                   std::to_string(LONGEST_COMPONENT) + " characters)";
        }
    }
    return {};
}

// Compares the last components without regard to case, then the directories by volume and file
// index. "out\A.json" and "out/a.json." are one entry; neither file has to exist.
bool same_directory_entry(const std::string& a, const std::string& b) {
    const std::wstring last_a = comparable_component(a);
    const std::wstring last_b = comparable_component(b);
    if (CompareStringOrdinal(last_a.c_str(), static_cast<int>(last_a.size()), last_b.c_str(),
                             static_cast<int>(last_b.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    const std::string directory_a = directory_part(a);
    const std::string directory_b = directory_part(b);
    BY_HANDLE_FILE_INFORMATION identity_a{};
    BY_HANDLE_FILE_INFORMATION identity_b{};
    // Both directories must be open to inspection; if either is not, the comparison falls back to
    // spelling.
    if (directory_identity(directory_a, &identity_a) &&
        directory_identity(directory_b, &identity_b)) {
        return identity_a.dwVolumeSerialNumber == identity_b.dwVolumeSerialNumber &&
               identity_a.nFileIndexHigh == identity_b.nFileIndexHigh &&
               identity_a.nFileIndexLow == identity_b.nFileIndexLow;
    }
    // Only case is ignored here, so two different spellings of one directory, such as "out\" and
    // "out/", count as different.
    std::wstring wide_a;
    std::wstring wide_b;
    detail::to_utf16(directory_a, wide_a);
    detail::to_utf16(directory_b, wide_b);
    return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

// Prepares the handle that acquire locks and release closes. Returns 0 or an errno value; handle_
// is set only on success, and a file opened earlier is released in either case.
int file_lock::open(const std::string& lock_file_name, bool create) {
    release();
    if (!unusable_file_name(lock_file_name).empty()) {
        return EINVAL;
    }
    std::wstring wide;
    if (const int reason = detail::to_utf16(lock_file_name, wide)) {
        return reason;
    }
    // Never through a link: the link itself is opened and refused below.
    const auto open_with = [&](DWORD access) {
        return CreateFileW(wide.c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           create ? OPEN_ALWAYS : OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    HANDLE opened = open_with(GENERIC_READ | GENERIC_WRITE);
    // A file that may not be written can still be locked, since LockFileEx is content with read
    // access.
    if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        opened = open_with(GENERIC_READ);
    }
    if (opened == INVALID_HANDLE_VALUE) {
        // Saved first, because GetFileAttributesW may replace the last error. The attributes then
        // tell a directory, which this open refuses, from other failures.
        const DWORD error = GetLastError();
        const DWORD found = GetFileAttributesW(wide.c_str());
        return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY)
                   ? EISDIR
                   : errno_from_windows_error(error);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    // As links are opened as themselves, one shows up here by its reparse point attribute. Devices
    // and pipes fail the disk test.
    if (GetFileType(opened) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(opened, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(opened);
        return EINVAL;
    }
    // INVALID_HANDLE_VALUE is -1 as an integer, so -1 in handle_ can mark that nothing is open.
    handle_ = reinterpret_cast<std::intptr_t>(opened);
    return 0;
}

// Polls like the POSIX version: one attempt even with zero patience, then one about every 5 ms
// until the deadline has passed.
int file_lock::acquire(std::chrono::milliseconds patience) {
    if (handle_ == -1) {
        return EBADF;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // The zeroed structure places the lock at offset 0, and the call asks for one byte there.
        // The byte need not exist, so an empty lock file will do. release must name the same
        // range.
        OVERLAPPED at{};
        if (LockFileEx(reinterpret_cast<HANDLE>(handle_),
                       LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            locked_ = true;
            return 0;
        }
        const DWORD error = GetLastError();
        // These two errors are taken to mean that someone else holds the lock, so they lead to
        // another attempt; others end the wait at once.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return errno_from_windows_error(error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ETIMEDOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Unlocks before closing, since Windows may take a while to free a lock left on a closed handle.
// The reset below makes a second call harmless.
void file_lock::release() {
    if (handle_ != -1) {
        const HANDLE opened = reinterpret_cast<HANDLE>(handle_);
        if (locked_) {
            OVERLAPPED at{};
            UnlockFileEx(opened, 0, 1, 0, &at);
        }
        CloseHandle(opened);
    }
    handle_ = -1;
    locked_ = false;
}

} // namespace platform
