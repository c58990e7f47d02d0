#pragma once
// Every output file of the program is written the same way: into a new temporary file in
// the target's directory, which takes the target's place in one step once it is complete
// and on the device. A failure at any step leaves the target as it was and removes the
// temporary, so a reader only ever sees the old file or the whole new one. A symbolic link
// at the target's name is replaced by the new file, never followed.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class output_mode {
    binary, // bytes as written
    text,   // '\n' stored as the system's line end (CR LF on Windows)
};

// One output file on its way to its target. open, let the body write into stream(), close,
// then commit; an object that ends before its commit removes its temporary.
class output_file {
  public:
    explicit output_file(std::string target) : target_(std::move(target)) {}
    ~output_file() { discard(); }
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Creates the temporary beside the target and opens it. 0 or an errno value.
    int open(output_mode mode);
    // The open temporary's stream.
    std::FILE* stream() const { return stream_; }
    // Checks the stream for failed writes, flushes it to the device and closes it. 0 or the
    // errno value of the first failure (the temporary is then removed).
    int close();
    // 0 when nothing at the target's name stands in the way of replacing it (see
    // platform::check_replaceable); otherwise an errno value.
    int check_target() const;
    // Puts the closed temporary in the target's place. 0 or an errno value (the temporary is
    // then removed and the target unchanged).
    int commit();
    // Like commit, but only while nothing has the target's name: EEXIST otherwise, and the
    // closed temporary stays for a commit under another name (see retarget).
    int commit_as_new();
    // Gives a closed, uncommitted file another target.
    void retarget(std::string target) { target_ = std::move(target); }
    // Closes and removes the temporary, unless it has been committed.
    void discard();

    const std::string& target() const { return target_; }

  private:
    // After the temporary was moved to the target: on failure it is discarded; on success
    // the object no longer owns it. Returns reason.
    int finish_move(int reason);
    std::string target_;
    std::string temporary_; // empty when there is none
    std::FILE* stream_ = nullptr;
    bool closed_ = false;
};

// Opens the file, has write_body(std::FILE*) fill it and closes it, ready for its commit.
// 0 or an errno value. If write_body throws, the temporary goes with the file object.
template <typename WriteBody>
int stage_output_file(output_file& file, output_mode mode, WriteBody&& write_body) {
    if (const int reason = file.open(mode)) {
        return reason;
    }
    errno = 0; // so that a failed write leaves its own reason
    write_body(file.stream());
    return file.close();
}

// Writes one output file completely or not at all. 0 or an errno value.
template <typename WriteBody>
int write_output_file(const std::string& target, output_mode mode, WriteBody&& write_body) {
    output_file file(target);
    if (const int reason = stage_output_file(file, mode, write_body)) {
        return reason;
    }
    return file.commit();
}

// Whether an output file of this name could be written now, without touching it: nothing at
// the name stands in the way, and a file can be created in its directory (a temporary is
// created and removed). 0 or an errno value.
int check_output_file(const std::string& target);

// One file of a set that is written together, with its whole contents.
struct output_contents {
    std::string target;
    output_mode mode;
    std::string_view text;
};

struct output_failure {
    std::string target; // the lock file, when the lock could not be had
    int reason;         // an errno value; ETIMEDOUT: another process kept the lock
};

// Writes every file in full to its temporary, and only when all of them are complete and
// none of their targets stands in the way do they replace their targets, each in one step,
// while the lock file (when one is named) is held, so that sets written at once under the
// same names never mix. Every file is attempted, so that each failure is named; an empty
// result means all were written. After a failure before the replacing, no target has
// changed.
std::vector<output_failure>
write_output_files_together(const std::vector<output_contents>& files,
                            const std::string& lock_file_name = {},
                            std::chrono::milliseconds lock_patience = std::chrono::milliseconds(0));
