// POSIX implementation of the guarded file operations.

#include "platform/file_system.h"
#include "platform/guarded_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace platform {

namespace {

// Called once directories and regular files are ruled out, so the last return covers whatever type
// is left. A symbolic link does not get here, since the open has followed it.
std::string kind_of_file(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a file";
}

// Closes the descriptor on each way out of the function that holds it. A negative value means the
// open failed and there is nothing to close. A copy would close the same number twice.
struct descriptor {
    int value;
    ~descriptor() {
        if (value >= 0) {
            close(value);
        }
    }
};

} // namespace

// Type, identity and size are all taken from the open descriptor, not from the name, so they
// describe the very file that is read even if the name is replaced meanwhile. *bytes is left alone
// until the size check has passed; after a later failure it may hold part of the content.
bool read_small_regular_file(const std::string& file_name, std::size_t limit, std::string* bytes,
                             std::string* reason, file_identity* identity,
                             const std::function<void()>& after_size_check) {
    // O_NONBLOCK: opening a named pipe without a writer, or a device, returns at once.
    const descriptor file{::open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.value < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(file.value, &status) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    // Set before the type checks, so a caller learns the identity of a refused directory or pipe
    // too.
    if (identity != nullptr) {
        *identity = {static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino)};
    }
    // A directory can be opened for reading, so the open above does not refuse it.
    if (S_ISDIR(status.st_mode)) {
        *reason = std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *reason = "not a regular file (" + kind_of_file(status.st_mode) + ")";
        return false;
    }
    const std::string too_large = "larger than " + std::to_string(limit) + " bytes";
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        *reason = too_large;
        return false;
    }
    // Runs between the size check and the first read, the moment at which a growing file would
    // slip past the check above.
    if (after_size_check) {
        after_size_check();
    }
    bytes->clear();
    // The size is at most limit here, so limit also bounds this reservation.
    bytes->reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file.value, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            *reason = std::strerror(errno);
            return false;
        }
        if (count == 0) {
            return true;
        }
        // Tested before appending, so *bytes never exceeds limit. With limit 100000, a first read
        // of 65536 bytes is kept and a second of 40000 is refused, as 105536 is too many.
        if (bytes->size() + static_cast<std::size_t>(count) > limit) {
            *reason = too_large; // it grew while it was read
            return false;
        }
        bytes->append(buffer, static_cast<std::size_t>(count));
    }
}

bool identity_of(const std::string& file_name, bool follow_links, file_identity* identity) {
    struct stat status {};
    // stat describes the file a link leads to, lstat the link itself. On failure *identity keeps
    // its old value.
    if ((follow_links ? stat(file_name.c_str(), &status) : lstat(file_name.c_str(), &status)) !=
        0) {
        return false;
    }
    *identity = {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

std::string name_reaching_entry(const std::string& listed_name) {
    return listed_name;
}

std::string unusable_file_name(const std::string& /*file_name*/) {
    return {};
}

// Compares the last components byte for byte and the directories by identity, so the files
// themselves need not exist. "out/a.json" and "./out/a.json" are the same entry; two hard links
// with different names are not.
bool same_directory_entry(const std::string& a, const std::string& b) {
    const std::string directory_a = directory_part(a);
    const std::string directory_b = directory_part(b);
    if (a.substr(directory_a.size()) != b.substr(directory_b.size())) {
        return false;
    }
    struct stat status_a {};
    struct stat status_b {};
    if (stat(directory_a.empty() ? "." : directory_a.c_str(), &status_a) == 0 &&
        stat(directory_b.empty() ? "." : directory_b.c_str(), &status_b) == 0) {
        return status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino;
    }
    // A directory that cannot be examined leaves only the spelling to compare.
    return directory_a == directory_b;
}

// Opens the file without locking it; acquire does that. Returns 0 or an errno value, and after a
// failure the object holds no file, because the previous one is released first.
int file_lock::open(const std::string& lock_file_name, bool create) {
    release();
    // Read and write, since a lock over NFS is a write lock; read-only when the file belongs
    // to another user who made it so. Never through a link, never waiting on a pipe.
    const int flags = (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int opened = ::open(lock_file_name.c_str(), O_RDWR | flags, 0666);
    if (opened < 0 && errno == EACCES) {
        opened = ::open(lock_file_name.c_str(), O_RDONLY | flags, 0666);
    }
    if (opened < 0) {
        // O_NOFOLLOW reports a link as ELOOP; it gets the same answer as other things that are not
        // regular files.
        return errno == ELOOP ? EINVAL : errno;
    }
    struct stat status {};
    // status starts zeroed, so a failed fstat is not taken for a directory and gives EINVAL.
    if (fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        close(opened);
        return reason;
    }
    handle_ = opened;
    return 0;
}

// Tries at least once, even with no patience. With 12 ms the attempts come at about 0, 5, 10 and
// 15 ms, and the last one ends in ETIMEDOUT.
int file_lock::acquire(std::chrono::milliseconds patience) {
    if (handle_ < 0) {
        return EBADF;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // flock cannot wait with a limit; ask again every few milliseconds.
    for (;;) {
        if (flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return 0;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return errno;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ETIMEDOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Unlocks explicitly because a flock lock belongs to the open file, which a forked child may
// share: closing this descriptor alone would then keep it locked. Calling it again does nothing,
// as handle_ is -1 by then.
void file_lock::release() {
    if (handle_ >= 0) {
        if (locked_) {
            flock(static_cast<int>(handle_), LOCK_UN);
        }
        close(static_cast<int>(handle_));
    }
    handle_ = -1;
    locked_ = false;
}

} // namespace platform
