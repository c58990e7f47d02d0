#pragma once
// Files by name, as the output writers need them: create a new file exclusively, make its
// contents durable, put it in the place of another name in one step, remove it. Names are
// UTF-8 everywhere (Windows converts them to UTF-16). Failures are errno values, so that
// the caller can explain them with strerror on every system.

#include <cstdio>
#include <string>

namespace platform {

// True for a character that separates directories in a file name: '/' everywhere, and '\\'
// on Windows as well.
bool is_path_separator(char c);

// The directory part of a file name with its final separator ("out/r.html" gives "out/"),
// or the drive of a drive-relative Windows name ("C:r.html" gives "C:"); empty for a name
// in the current directory.
std::string directory_part(const std::string& file_name);

// Creates file_name, which must not exist in any form (a symbolic link, even a dangling
// one, counts as existing), and opens it for writing. Text mode stores '\n' as the
// system's line end. 0 with *stream set, or the errno value of the failure (EEXIST when the
// name is taken); on failure nothing is left behind.
int create_new_file(const std::string& file_name, bool text_mode, std::FILE** stream);

// Writes what the stream still buffers, waits until the device holds the file's contents and
// closes the stream, which is closed in every case. 0 or the errno value of the first failure.
int flush_and_close(std::FILE* stream);

// 0 when the name may be replaced by a new file: nothing has that name, or a regular file
// that may be written, or a symbolic link (which is replaced itself, never followed).
// Otherwise an errno value: EISDIR for a directory, EACCES for a read-only file, EINVAL for
// any other kind of file (a device, a pipe, a socket), or the reason why the name cannot be
// looked up (ENAMETOOLONG, ENOTDIR, ...). A missing directory is left to the file creation
// to report.
int check_replaceable(const std::string& file_name);

// Puts the file from in the place of the name to in one step: whatever had that name is
// replaced (a symbolic link itself, not what it points to) and from no longer exists; with
// Windows the move is written through to the disk before it returns. 0 or an errno value.
int replace_file(const std::string& from, const std::string& to);

// Gives the file from the name to in one step, but only while nothing has that name (not even
// a symbolic link): EEXIST otherwise, and from stays. With Windows the move is written through
// to the disk before it returns. 0 or an errno value.
int move_to_new_name(const std::string& from, const std::string& to);

// Opens an existing file for reading in binary mode. 0 with *stream set, or an errno value.
int open_file_for_reading(const std::string& file_name, std::FILE** stream);

// Removes a file (not a directory). 0 or an errno value.
int remove_file(const std::string& file_name);

// Makes a write past the process's file size limit fail with EFBIG, as a full disk fails with
// ENOSPC, instead of ending the program with a signal (POSIX's SIGXFSZ) and leaving a
// fragment behind. Nothing to do on Windows.
void report_oversized_writes_as_errors();

// The identifier of this process, which no other running process shares.
unsigned long process_id();

} // namespace platform
