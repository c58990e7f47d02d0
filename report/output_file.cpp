#include "report/output_file.h"

#include "platform/file_system.h"
#include "platform/guarded_files.h"

#include <atomic>
#include <deque>

namespace {

// Temporaries are named after the program, the process and a count, so that two runs in one
// directory never meet, and a temporary left by a killed run shows whose it is.
std::string temporary_name(const std::string& directory) {
    static std::atomic<unsigned long> count{0};
    return directory + "morvanic-benchmark-" + std::to_string(platform::process_id()) + "-" +
           std::to_string(count++) + ".tmp";
}

} // namespace

int output_file::open(output_mode mode) {
    discard();
    const std::string directory = platform::directory_part(target_);
    // The name is taken only by a file of another run or one left by a killed run: try the
    // next one.
    int reason = EEXIST;
    for (int attempt = 0; attempt < 100 && reason == EEXIST; ++attempt) {
        std::string name = temporary_name(directory);
        reason = platform::create_new_file(name, mode == output_mode::text, &stream_);
        if (reason == 0) {
            temporary_ = std::move(name);
        }
    }
    return reason;
}

int output_file::close() {
    if (stream_ == nullptr) {
        return EBADF;
    }
    // A write that failed may have been buffered over since; its reason is errno as the
    // body left it.
    int reason = std::ferror(stream_) ? (errno != 0 ? errno : EIO) : 0;
    const int close_reason = platform::flush_and_close(stream_);
    stream_ = nullptr;
    if (reason == 0) {
        reason = close_reason;
    }
    if (reason != 0) {
        discard();
        return reason;
    }
    closed_ = true;
    return 0;
}

int output_file::check_target() const {
    return platform::check_replaceable(target_);
}

int output_file::commit() {
    if (!closed_) {
        return EBADF;
    }
    int reason = check_target();
    if (reason == 0) {
        reason = platform::replace_file(temporary_, target_);
    }
    return finish_move(reason);
}

int output_file::commit_as_new() {
    if (!closed_) {
        return EBADF;
    }
    const int reason = platform::move_to_new_name(temporary_, target_);
    if (reason == EEXIST) {
        return reason; // the caller may try another name
    }
    return finish_move(reason);
}

int output_file::finish_move(int reason) {
    if (reason != 0) {
        discard();
        return reason;
    }
    temporary_.clear();
    closed_ = false;
    return 0;
}

void output_file::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        platform::remove_file(temporary_);
        temporary_.clear();
    }
    closed_ = false;
}

int check_output_file(const std::string& target) {
    output_file probe(target);
    if (const int reason = probe.check_target()) {
        return reason;
    }
    return probe.open(output_mode::binary); // the probe's temporary goes with it
}

std::vector<output_failure> write_output_files_together(const std::vector<output_contents>& files,
                                                        const std::string& lock_file_name,
                                                        std::chrono::milliseconds lock_patience) {
    std::deque<output_file> staged; // output files stay where they are made
    std::vector<output_failure> failures;
    for (const output_contents& contents : files) {
        output_file& file = staged.emplace_back(contents.target);
        int reason = stage_output_file(file, contents.mode, [&](std::FILE* out) {
            std::fwrite(contents.text.data(), 1, contents.text.size(), out);
        });
        if (reason == 0) {
            reason = file.check_target();
        }
        if (reason != 0) {
            failures.push_back({contents.target, reason});
        }
    }
    if (!failures.empty()) {
        return failures; // the temporaries go with the file objects
    }
    platform::file_lock lock;
    if (!lock_file_name.empty()) {
        int reason = lock.open(lock_file_name);
        if (reason == 0) {
            reason = lock.acquire(lock_patience);
        }
        if (reason != 0) {
            return {{lock_file_name, reason}};
        }
    }
    for (output_file& file : staged) {
        if (const int reason = file.commit()) {
            failures.push_back({file.target(), reason});
        }
    }
    return failures;
}
