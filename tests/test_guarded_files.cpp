// The file operations that hostile files and names meet: bounded reading that never waits,
// Windows device names, two names of one file, and the lock of a report pair.

#include "platform/guarded_files.h"
#include "tests/program_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Exercises the guarded file operations against real files, directories, links and pipes created
// under the inherited `directory`. Each test prepares an entry, passes its UTF-8 name to the
// platform layer and compares the answer exactly, often down to the wording of the reason. The
// fixture's helpers build the names and contents and fold the reader's two outcomes into one
// string, so one comparison covers both. The device name checks need no file system and therefore
// use no fixture.
class GuardedFiles : public EndToEnd {
  protected:
    // Only composes the name and creates nothing, so it also serves for entries that must be
    // missing.
    std::string path(const std::string& name) const { return utf8_of(directory / name); }
    std::string file(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the name is returned. An existing file is truncated, and binary mode keeps the size
        // exact on Windows.
        std::ofstream(directory / name, std::ios::binary) << bytes;
        return path(name);
    }
    // The reason a read fails, or "read: <bytes>".
    static std::string read(const std::string& name, std::size_t limit) {
        std::string bytes;
        std::string reason;
        if (platform::read_small_regular_file(name, limit, &bytes, &reason)) {
            // The prefix keeps a successful read of an empty file, "read: ", apart from any
            // failure reason.
            return "read: " + bytes;
        }
        return reason;
    }
};

} // namespace

TEST_F(GuardedFiles, OnlyRegularFilesUpToTheLimitAreRead) {
    std::filesystem::create_directory(directory / "dir");
    const std::string sparse = path("sparse");
    std::ofstream(directory / "sparse", std::ios::binary).close();
    // The file must already exist to be resized. It becomes 67108865 bytes long, one more than the
    // 64 MiB limit used below, without the test writing that much data.
    std::filesystem::resize_file(directory / "sparse", (64u << 20) + 1);

    // The limit is inclusive: ten bytes pass a limit of 10 and eleven do not.
    EXPECT_EQ(read(file("ten", "0123456789"), 10), "read: 0123456789");
    EXPECT_EQ(read(file("eleven", "0123456789A"), 10), "larger than 10 bytes");
    EXPECT_EQ(read(file("empty", ""), 10), "read: ");
    EXPECT_EQ(read(sparse, 64u << 20), "larger than 67108864 bytes");
    EXPECT_EQ(read(path("missing"), 10), std::strerror(ENOENT));
    EXPECT_EQ(read(path("dir"), 10), std::strerror(EISDIR));
#ifdef _WIN32
    // A bare device name and one with a directory and an extension are both refused, and the
    // reason quotes only the last component.
    EXPECT_EQ(read("NUL", 10), "\"NUL\" is the name of a device on Windows");
    EXPECT_EQ(read(path("con.json"), 10), "\"con.json\" is the name of a device on Windows");
#else
    // A named pipe without a writer would block an ordinary open for ever.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(read(path("fifo"), 10), "not a regular file (a named pipe)");
    // This device delivers zeros without end, so reading until end of file would never finish.
    EXPECT_EQ(read("/dev/zero", 10), "not a regular file (a character device)");
#endif
}

TEST_F(GuardedFiles, AFileThatGrowsPastTheLimitAfterItsSizePassedIsRefused) {
    // The file is four bytes when its size is checked and grows to its final size before the
    // first byte is read, as another program appending to it would make it; the larger limit
    // is reached only in the third of the reader's 64 KiB chunks.
    const struct {
        std::size_t limit;
        std::size_t grown_to;
        bool read;
    } cases[] = {
        {10, 10, true},
        {10, 11, false},
        {150000, 150000, true},
        {150000, 150001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.grown_to) + " bytes, limit " + std::to_string(c.limit));
        // Rewrites the file as "abcd" for each case, so growth from the case before does not carry
        // over.
        const std::string name = file("growing", "abcd");
        std::string bytes;
        std::string reason;
        const bool read =
            platform::read_small_regular_file(name, c.limit, &bytes, &reason, nullptr, [&] {
                // Appending keeps the first four bytes, so a final size of 150001 takes 149997
                // more. Two chunks hold 131072 bytes, which is why the excess shows up only in the
                // third.
                std::ofstream(directory / "growing", std::ios::binary | std::ios::app)
                    << std::string(c.grown_to - 4, 'x');
            });
        EXPECT_EQ(read, c.read);
        if (c.read) {
            EXPECT_EQ(bytes.size(), c.grown_to);
        } else {
            EXPECT_EQ(reason, "larger than " + std::to_string(c.limit) + " bytes");
        }
    }
}

TEST(WindowsDeviceNames, EveryFormWindowsTreatsAsADeviceAndNothingElse) {
    // Case, extensions and trailing dots or spaces make no difference. The last two entries end
    // their stem in a superscript one and a superscript three, encoded in UTF-8, which count as
    // port digits.
    for (const char* device :
         {"CON",        "con",  "Prn",  "AUX",       "nul",    "NUL.txt",     "aux.txt",
          "CON.tar.gz", "COM1", "com9", "LPT1",      "lpt0",   "COM0",        "CONIN$",
          "conout$",    "NUL.", "CON ", "COM1 .log", "nul...", "COM\xC2\xB9", "lpt\xC2\xB3.txt"}) {
        EXPECT_TRUE(platform::is_windows_device_name(device)) << device;
    }
    // Near misses: a reserved word that is only part of the stem, stands after the dot, or lacks
    // its single digit. COM10 has one digit too many, and the bytes C2 B4 are an acute accent, not
    // a superscript digit.
    for (const char* file_name : {"CONSOLE", "con-report", "NULL", "COM10", "LPT", "COM", "xCON",
                                  "report.con", ".aux", "COM\xC2\xB4", "", "COMA"}) {
        EXPECT_FALSE(platform::is_windows_device_name(file_name)) << file_name;
    }
}

TEST_F(GuardedFiles, NamesOfOneEntryMeetThroughItsDirectory) {
    // `sub` has to exist for `sub/..` to lead back to its parent. The r.txt names are never
    // created, so the comparison must also work for outputs that are not there yet.
    std::filesystem::create_directory(directory / "sub");
    // Joining with an empty name leaves a trailing separator, so a file name can be appended
    // directly.
    const std::string base = path("");
    EXPECT_TRUE(platform::same_directory_entry(base + "r.txt", base + "./r.txt"));
    EXPECT_TRUE(platform::same_directory_entry(base + "r.txt", base + "sub/../r.txt"));
    EXPECT_TRUE(platform::same_directory_entry(base + "r.txt", base + "sub//../r.txt"));
    EXPECT_FALSE(platform::same_directory_entry(base + "r.txt", base + "sub/r.txt"));
    EXPECT_FALSE(platform::same_directory_entry(base + "r.txt", base + "r.json"));
    // A directory that does not exist is compared by its name.
    EXPECT_TRUE(platform::same_directory_entry(base + "no/r.txt", base + "no/r.txt"));
    EXPECT_FALSE(platform::same_directory_entry(base + "no/r.txt", base + "other/r.txt"));
#ifdef _WIN32
    EXPECT_TRUE(platform::same_directory_entry(base + "R.TXT", base + "r.txt"));
    // Windows drops trailing dots and spaces from a name; the next pair is a capital and a small o
    // with diaeresis.
    EXPECT_TRUE(platform::same_directory_entry(base + "r.txt. ", base + "r.txt"));
    EXPECT_TRUE(platform::same_directory_entry(base + "\xC3\x96.txt", base + "\xC3\xB6.txt"));
#else
    EXPECT_FALSE(platform::same_directory_entry(base + "R.txt", base + "r.txt"));
    // Two differently spelled directories are one once the link is followed, which comparing the
    // text alone would miss.
    std::filesystem::create_directory_symlink(directory / "sub", directory / "link");
    EXPECT_TRUE(platform::same_directory_entry(base + "sub/r.txt", base + "link/r.txt"));
#endif
}

TEST_F(GuardedFiles, ALockIsHeldUntilReleasedAndAWaitEndsAfterItsPatience) {
    const std::string name = path("morvanic-benchmark.lock");
    // Two lock objects on one file play two competing runs, so they must exclude each other even
    // within one process.
    platform::file_lock first;
    platform::file_lock second;
    // With false as second argument, a missing lock file is reported and not created.
    EXPECT_EQ(first.open(name, false), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(name));
    ASSERT_EQ(first.open(name), 0);
    ASSERT_EQ(second.open(name), 0);
    ASSERT_EQ(first.acquire(std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(second.acquire(std::chrono::milliseconds(50)), ETIMEDOUT);
    first.release();
    // The second object still uses the file it opened before its wait timed out; a timeout does
    // not spoil it for a later try.
    EXPECT_EQ(second.acquire(std::chrono::milliseconds(0)), 0);
    second.release();
    // The lock file stays, so that every later run locks the same file.
    EXPECT_TRUE(std::filesystem::is_regular_file(name));

    std::filesystem::create_directory(directory / "dir.lock");
    platform::file_lock refused;
    EXPECT_EQ(refused.open(path("dir.lock")), EISDIR);
#ifndef _WIN32
    // The link's target does not exist. Following the link while creating the lock file would make
    // `elsewhere`, so the refusal must come without that side effect.
    std::filesystem::create_symlink(directory / "elsewhere", directory / "link.lock");
    EXPECT_EQ(refused.open(path("link.lock")), EINVAL);
    EXPECT_FALSE(std::filesystem::exists(directory / "elsewhere"));
    ASSERT_EQ(mkfifo(path("fifo.lock").c_str(), 0600), 0);
    EXPECT_EQ(refused.open(path("fifo.lock")), EINVAL);
#endif
}

#ifdef _WIN32
TEST_F(GuardedFiles, WindowsRefusesDeviceNamesAndOverlongComponentsAnywhereInAPath) {
    // One character over the limit; the name of 255 characters below is still accepted.
    const std::string long_component(256, 'x');
    EXPECT_EQ(platform::unusable_file_name(path("r.html")), "");
    EXPECT_EQ(platform::unusable_file_name(path(std::string(255, 'x'))), "");
    EXPECT_EQ(platform::unusable_file_name("aux.txt"),
              "\"aux.txt\" is the name of a device on Windows");
    // A device name in the middle of a path is refused too, not just one at its end.
    EXPECT_EQ(platform::unusable_file_name("out\\COM1\\r.html"),
              "\"COM1\" is the name of a device on Windows");
    EXPECT_EQ(platform::unusable_file_name(path(long_component)),
              std::strerror(ENAMETOOLONG) +
                  std::string(" (a name in a path may have 255 characters)"));
}
#endif
