// The writer of every output file: the target is replaced only by a complete new file, a
// failure at any step leaves it as it was, and no temporary file outlives the writer. The
// check before a run finds what would stop the write without touching anything.

#include "report/output_file.h"
#include "report_snapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace report_test;

namespace {

class OutputFile : public scratch_directory {
  protected:
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(directory / name, std::ios::binary) << contents;
    }
    std::string contents_of(const std::string& name) const {
        return read_file(directory / name, true);
    }
    // Every name in the directory, sorted: whatever a writer left behind shows here.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // The name the writer's next temporary in the directory will get. Temporaries are
    // numbered in the order the process makes them: a write whose body looks for its own
    // temporary shows the latest number, and the next one follows it.
    std::string next_temporary_name() const {
        std::string seen;
        const int written =
            write_output_file(path_of("probe.txt"), output_mode::binary, [&](std::FILE*) {
                for (const std::string& name : names()) {
                    if (name.ends_with(".tmp")) {
                        seen = name;
                    }
                }
            });
        std::filesystem::remove(directory / "probe.txt");
        const std::size_t dash = seen.rfind('-');
        if (written != 0 || dash == std::string::npos) {
            ADD_FAILURE() << "no numbered temporary seen while writing: \"" << seen << '"';
            return "unknown.tmp";
        }
        return seen.substr(0, dash + 1) + std::to_string(std::stoul(seen.substr(dash + 1)) + 1) +
               ".tmp";
    }
};

using names_list = std::vector<std::string>;

} // namespace

TEST_F(OutputFile, ReplacesOrCreatesTheTargetWithTheWholeBodyAndLeavesNothingElse) {
    write("old.txt", "an older and much longer text than the new one\r\n");
    for (const char* name : {"old.txt", "new.txt"}) {
        EXPECT_EQ(write_output_file(path_of(name), output_mode::binary,
                                    [](std::FILE* out) { std::fputs("new\r\n", out); }),
                  0)
            << name;
        EXPECT_EQ(contents_of(name), "new\r\n") << name;
    }
    EXPECT_EQ(names(), (names_list{"new.txt", "old.txt"}));
}

TEST_F(OutputFile, AFileAnotherProgramHoldsOpenForAMomentIsReplacedOnceLetGo) {
    // Windows will not replace a file while anything has it open (a browser showing the old
    // report, another run asking which file it is); the writer waits for the moment to pass.
    write("r.txt", "old");
    auto reader = std::make_unique<std::ifstream>(directory / "r.txt", std::ios::binary);
    ASSERT_TRUE(reader->is_open());
    std::thread letting_go([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        reader.reset();
    });
    const int written = write_output_file(path_of("r.txt"), output_mode::binary,
                                          [](std::FILE* out) { std::fputs("new", out); });
    letting_go.join();
    EXPECT_EQ(written, 0) << std::strerror(written);
    EXPECT_EQ(contents_of("r.txt"), "new");
    EXPECT_EQ(names(), names_list{"r.txt"});
}

TEST_F(OutputFile, ABodyThatThrowsLeavesTheOldFileAndNoTemporary) {
    write("r.txt", "old");
    EXPECT_THROW(write_output_file(path_of("r.txt"), output_mode::binary,
                                   [](std::FILE* out) {
                                       std::fputs("half of the new", out);
                                       throw std::runtime_error("interrupted");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(contents_of("r.txt"), "old");
    EXPECT_EQ(names(), names_list{"r.txt"});
}

TEST_F(OutputFile, AStreamAlreadyInErrorKeepsTheOldFileThoughNothingIsLeftToFlush) {
    write("r.txt", "old");
    bool marked = false;
    const int reason =
        write_output_file(path_of("r.txt"), output_mode::binary, [&](std::FILE* out) {
            std::fputs("new, with a part lost", out);
            std::fflush(out);
            // A read from the write-only stream fails and marks it in error, as a lost write
            // does; the close then finds nothing left to flush that could fail again.
            std::fgetc(out);
            marked = std::ferror(out) != 0;
        });
#ifdef _WIN32
    if (!marked) {
        // Wine's C runtime fails the read without marking the stream.
        GTEST_SKIP() << "this C runtime does not mark a stream in error after a failed read";
    }
#endif
    ASSERT_TRUE(marked) << "the body could not put the stream in error";
    EXPECT_NE(reason, 0);
    EXPECT_EQ(contents_of("r.txt"), "old");
    EXPECT_EQ(names(), names_list{"r.txt"});
}

TEST_F(OutputFile, WhateverHasTheNextTemporarysNameIsNeitherOpenedNorFollowed) {
    // Another run's temporary is left alone; a link planted there must not make the writer
    // overwrite or create the file it points to.
    enum class planted_kind { file, link, dangling_link };
    const struct {
        const char* name;
        planted_kind kind;
    } cases[] = {
        {"a file of another run", planted_kind::file},
#ifndef _WIN32
        {"a symbolic link to another file", planted_kind::link},
        {"a dangling symbolic link", planted_kind::dangling_link},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("r.txt", "old");
        write("victim.txt", "not the writer's");
        const std::string planted = next_temporary_name();
        switch (c.kind) {
        case planted_kind::file:
            write(planted, "another run's");
            break;
        case planted_kind::link:
            std::filesystem::create_symlink("victim.txt", directory / planted);
            break;
        case planted_kind::dangling_link:
            std::filesystem::create_symlink("elsewhere.txt", directory / planted);
            break;
        }

        ASSERT_EQ(write_output_file(path_of("r.txt"), output_mode::binary,
                                    [](std::FILE* out) { std::fputs("new", out); }),
                  0);
        EXPECT_EQ(contents_of("r.txt"), "new");
        EXPECT_FALSE(std::filesystem::is_symlink(directory / "r.txt"));
        EXPECT_EQ(contents_of("victim.txt"), "not the writer's");
        if (c.kind == planted_kind::file) {
            EXPECT_EQ(contents_of(planted), "another run's");
        } else {
            EXPECT_TRUE(std::filesystem::is_symlink(directory / planted));
        }
        // Nothing created where the dangling link points, no temporary left.
        EXPECT_EQ(names(), (names_list{planted, "r.txt", "victim.txt"}));
        std::filesystem::remove(directory / planted);
    }
}

TEST_F(OutputFile, ADirectoryAtTheNameIsNotReplaced) {
    std::filesystem::create_directory(directory / "r.html");
    write("r.html/inside", "kept");
    EXPECT_EQ(write_output_file(path_of("r.html"), output_mode::text,
                                [](std::FILE* out) { std::fputs("page\n", out); }),
              EISDIR);
    EXPECT_EQ(contents_of("r.html/inside"), "kept");
    EXPECT_EQ(names(), names_list{"r.html"});
}

TEST_F(OutputFile, CheckFindsWhatWouldStopTheWriteAndTouchesNothing) {
    write("existing.txt", "old");
    std::filesystem::create_directory(directory / "directory.txt");
    const struct {
        std::string name;
        int reason;
    } cases[] = {
        {"new.txt", 0},
        {"existing.txt", 0},
        {"directory.txt", EISDIR},
        {"missing/r.txt", ENOENT},
#ifndef _WIN32
        // Windows reports a name longer than its limit as a missing path or a bad name.
        {std::string(300, 'n') + ".txt", ENAMETOOLONG},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_output_file(path_of(c.name)), c.reason) << c.name;
    }
    EXPECT_EQ(contents_of("existing.txt"), "old");
    EXPECT_EQ(names(), (names_list{"directory.txt", "existing.txt"}));
}

TEST_F(OutputFile, AReadOnlyFileIsNotReplaced) {
#ifndef _WIN32
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write any file";
    }
#endif
    write("r.txt", "old");
    const std::filesystem::path file = directory / "r.txt";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_EQ(check_output_file(file.string()), EACCES);
    EXPECT_EQ(write_output_file(file.string(), output_mode::binary,
                                [](std::FILE* out) { std::fputs("new", out); }),
              EACCES);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(contents_of("r.txt"), "old");
    EXPECT_EQ(names(), names_list{"r.txt"});
}

#ifndef _WIN32

namespace {

// Every sync to the device that this test program asks for while a test records them: the
// file's name and size at that moment, and which file it is.
struct sync_record {
    std::string name;
    dev_t device;
    ino_t inode;
    off_t size;
};
std::vector<sync_record>* recorded_syncs = nullptr;

void record_sync(int descriptor) {
    if (recorded_syncs == nullptr) {
        return;
    }
    struct stat status {};
    char name[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    if (fstat(descriptor, &status) == 0 && readlink(link.c_str(), name, sizeof name - 1) > 0) {
        recorded_syncs->push_back({name, status.st_dev, status.st_ino, status.st_size});
    }
}

} // namespace

// The program's own definitions take the C library's place for every call in it; they record
// the call and make the real system call.
extern "C" int fsync(int descriptor) {
    record_sync(descriptor);
    return static_cast<int>(syscall(SYS_fsync, descriptor));
}
extern "C" int fdatasync(int descriptor) {
    record_sync(descriptor);
    return static_cast<int>(syscall(SYS_fdatasync, descriptor));
}

TEST_F(OutputFile, TheWholeNewFileReachesTheDeviceBeforeItTakesTheTargetsName) {
    write("r.txt", "old");
    std::vector<sync_record> syncs;
    recorded_syncs = &syncs;
    const int written = write_output_file(path_of("r.txt"), output_mode::binary,
                                          [](std::FILE* out) { std::fputs("new contents", out); });
    recorded_syncs = nullptr;
    ASSERT_EQ(written, 0);
    ASSERT_EQ(contents_of("r.txt"), "new contents");

    struct stat target {};
    ASSERT_EQ(stat(path_of("r.txt").c_str(), &target), 0);
    const auto synced = std::find_if(syncs.begin(), syncs.end(), [&](const sync_record& sync) {
        return sync.device == target.st_dev && sync.inode == target.st_ino;
    });
    ASSERT_TRUE(synced != syncs.end()) << "the new file was never synced";
    EXPECT_NE(std::filesystem::path(synced->name).filename(), "r.txt")
        << "synced only after it took the target's name";
    EXPECT_EQ(synced->size, 12) << "synced before all of it was written";
}

TEST_F(OutputFile, APipeAtTheNameIsNeitherWrittenNorReplaced) {
    ASSERT_EQ(mkfifo(path_of("r.txt").c_str(), 0666), 0);
    EXPECT_EQ(check_output_file(path_of("r.txt")), EINVAL);
    EXPECT_EQ(write_output_file(path_of("r.txt"), output_mode::binary,
                                [](std::FILE* out) { std::fputs("new", out); }),
              EINVAL);
    EXPECT_TRUE(std::filesystem::is_fifo(directory / "r.txt"));
    EXPECT_EQ(names(), names_list{"r.txt"});
}

TEST_F(OutputFile, WritesPastAFileSizeLimitFailAndLeaveTheOldFile) {
    // A short body fails only when the close flushes it, a long one already while it is
    // written. The writer runs in a child process that has the limit; its exit status is
    // the writer's result.
    write("r.txt", "old");
    for (const std::size_t body_size : {100, 100000}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit limit{50, 50};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
            const int reason =
                write_output_file(path_of("r.txt"), output_mode::binary, [&](std::FILE* out) {
                    for (std::size_t i = 0; i < body_size; ++i) {
                        std::fputc('x', out);
                    }
                });
            _exit(reason);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << body_size;
        EXPECT_EQ(WEXITSTATUS(status), EFBIG) << body_size;
        EXPECT_EQ(contents_of("r.txt"), "old") << body_size;
        EXPECT_EQ(names(), names_list{"r.txt"}) << body_size;
    }
}

#endif
