// Linux implementation of the file operations of the output writers (renameat2 gives the
// replace-never move).

#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace platform {

bool is_path_separator(char c) {
    return c == '/';
}

std::string directory_part(const std::string& file_name) {
    const std::size_t last = file_name.rfind('/');
    return last == std::string::npos ? std::string() : file_name.substr(0, last + 1);
}

int create_new_file(const std::string& file_name, bool /*text_mode*/, std::FILE** stream) {
    // O_EXCL: the name must be new, and a symbolic link at it is not followed.
    const int descriptor = open(file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return errno;
    }
    std::FILE* opened = fdopen(descriptor, "w");
    if (opened == nullptr) {
        const int reason = errno;
        close(descriptor);
        unlink(file_name.c_str());
        return reason;
    }
    *stream = opened;
    return 0;
}

int flush_and_close(std::FILE* stream) {
    int reason = 0;
    if (std::fflush(stream) != 0) {
        reason = errno;
    } else if (fsync(fileno(stream)) != 0) {
        reason = errno;
    }
    if (std::fclose(stream) != 0 && reason == 0) {
        reason = errno;
    }
    return reason;
}

int check_replaceable(const std::string& file_name) {
    struct stat status {};
    if (lstat(file_name.c_str(), &status) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISLNK(status.st_mode)) {
        return 0;
    }
    if (S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(status.st_mode)) {
        return EINVAL;
    }
    // A rename would replace a read-only file too; refuse it, as opening it for writing does.
    return access(file_name.c_str(), W_OK) == 0 ? 0 : errno;
}

int replace_file(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int move_to_new_name(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the no-replace rename (NFS, older kernels): a hard link is made
    // only under a free name, and then the temporary name goes.
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    unlink(from.c_str());
    return 0;
}

int open_file_for_reading(const std::string& file_name, std::FILE** stream) {
    std::FILE* opened = std::fopen(file_name.c_str(), "rbe");
    if (opened == nullptr) {
        return errno;
    }
    *stream = opened;
    return 0;
}

int remove_file(const std::string& file_name) {
    return unlink(file_name.c_str()) == 0 ? 0 : errno;
}

void report_oversized_writes_as_errors() {
    std::signal(SIGXFSZ, SIG_IGN);
}

unsigned long process_id() {
    return static_cast<unsigned long>(getpid());
}

} // namespace platform
