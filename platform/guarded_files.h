#pragma once
// File operations that a file or a name from outside cannot turn against the program:
// reading a file that may be a pipe, a device or huge; names that only some systems refuse;
// two names of one file; and a lock that runs in one directory hold in turn. Names are UTF-8.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What tells one file from another however it is named (through links, "dir/../dir/x",
// another case on Windows): the device and inode number, on Windows the volume's serial
// number and the file index.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    auto operator<=>(const file_identity&) const = default;
};

// Reads the whole of a regular file of at most limit bytes into *bytes. The open never
// waits (a named pipe without a writer, a terminal, a serial port) and never makes the
// file the controlling terminal; anything but a regular file is refused before a byte is
// read, and so is a file larger than limit (also one that grows past it while it is read).
// On failure returns false and sets *reason to one line without the file name: the system's
// reason ("No such file or directory"), "not a regular file (a named pipe)" and the like, or
// "larger than ... bytes". When identity is given, it is set to the identity of the file
// opened once the file has been opened.
// after_size_check, when given, is called once the size has passed and before the first byte
// is read: the moment in which another program may make it grow.
bool read_small_regular_file(const std::string& file_name, std::size_t limit, std::string* bytes,
                             std::string* reason, file_identity* identity = nullptr,
                             const std::function<void()>& after_size_check = {});

// The identity of what the name leads to: with follow_links, the file at the end of its
// symbolic links; otherwise the directory entry itself. False when nothing is there.
bool identity_of(const std::string& file_name, bool follow_links, file_identity* identity);

// A name that opens the file of a directory entry, listed as directory plus file name: the
// listed name itself. (On Windows an entry named like a device, "aux.json", is refused by name
// when read, never opened as the device.)
std::string name_reaching_entry(const std::string& listed_name);

// Why no file of this name can be created on this system, judged from the name alone, or an
// empty text. Windows refuses every path component that is a reserved device name (see
// is_windows_device_name) or longer than 255 UTF-16 units; POSIX systems report their own
// limits when the name is looked up, so nothing is judged here.
std::string unusable_file_name(const std::string& file_name);

// Whether the component (no separators) names a device on Windows wherever it appears in a
// path: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (also with the
// superscript digits ¹ ² ³), in any case, with any extension, and with dots and spaces
// before the extension or at the end ("con", "Nul.txt", "COM1 .log", "aux."). Plain text,
// so it is the same on every system.
bool is_windows_device_name(std::string_view component);

// Whether two file names name the same entry of the same directory: their last components
// are equal (on Windows ignoring case and trailing dots and spaces) and their directories
// are the same directory (compared by identity when both exist, so "r.txt", "./r.txt" and
// "sub/../r.txt" meet; by text otherwise). Links at the names themselves are not followed,
// since the writers replace a link instead of writing through it.
bool same_directory_entry(const std::string& a, const std::string& b);

// An advisory lock on a lock file, held by this process until release or destruction, and
// dropped by the system when the process ends however it ends. Locks of other processes on
// the same file, on this or another machine sharing the directory, wait for it. The lock
// file is created when missing and stays: removing it after use would let a waiting process
// lock the removed file while a third creates and locks a new one.
class file_lock {
  public:
    file_lock() = default;
    ~file_lock() { release(); }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;

    // Opens the lock file without locking it, creating it when missing if create is set
    // (otherwise a missing file gives ENOENT and nothing is created). Refuses anything but a
    // regular file, a symbolic link at the name included. 0 or an errno value.
    int open(const std::string& lock_file_name, bool create = true);
    // Takes the lock of the open file, waiting for it at most patience. 0, ETIMEDOUT when
    // another holder kept it that long, or another errno value.
    int acquire(std::chrono::milliseconds patience);
    // Unlocks and closes the file.
    void release();

  private:
    std::intptr_t handle_ = -1;
    bool locked_ = false;
};

} // namespace platform
