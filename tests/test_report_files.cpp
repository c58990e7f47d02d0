// The front end's report stage: file names from the report name, both reports attempted,
// one error line per file that could not be written, and old reports replaced only as a
// pair; and the check before the run.

#include "app/report_files.h"
#include "platform/guarded_files.h"
#include "report_snapshots.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace report_test;

namespace {

class ReportFiles : public scratch_directory {
  protected:
    void SetUp() override {
        scratch_directory::SetUp();
        object.reset(benchmark_create());
        ASSERT_NE(object, nullptr);
        benchmark_set_comment(object.get(), "report files test");
    }

    // Runs the stage with standard error captured.
    int write_reports(const std::string& report_name, std::string& errors,
                      std::chrono::milliseconds lock_patience = REPORT_LOCK_PATIENCE) {
        ::testing::internal::CaptureStderr();
        const int status =
            write_report_files(record_object(object.get()), report_name.c_str(), lock_patience);
        errors = ::testing::internal::GetCapturedStderr();
        return status;
    }

    benchmark_ptr object;
};

} // namespace

TEST_F(ReportFiles, OneCharacterNameGetsBothWholeExtensions) {
    std::string errors;
    EXPECT_EQ(write_reports(path_of("a"), errors), STATUS_OK);
    EXPECT_EQ(errors, "");
    // The page and the text report both carry the object's own comment.
    EXPECT_NE(read_file(directory / "a.html", false).find("<td colspan=\"4\">report files test"),
              std::string::npos);
    EXPECT_NE(
        read_file(directory / "a.txt", true).find("Comment            - report files test\r\n"),
        std::string::npos);
}

TEST_F(ReportFiles, MissingDirectoryNamesBothFilesWithTheSystemReason) {
    const std::string name = path_of("missing/report");
    const std::string reason = std::strerror(ENOENT);
    std::string errors;
    EXPECT_EQ(write_reports(name, errors), STATUS_REPORT_FAILED);
    EXPECT_EQ(errors, "morvanic-benchmark: cannot write report \"" + name + ".html\": " + reason +
                          "\nmorvanic-benchmark: cannot write report \"" + name +
                          ".txt\": " + reason + "\n");
}

TEST_F(ReportFiles, AReportThatCannotBeWrittenLeavesBothOldReports) {
    // A directory in place of one report makes only that one fail; the other is written but
    // does not replace its old file, so the old pair stays together.
    for (const char* blocked : {".html", ".txt"}) {
        SCOPED_TRACE(blocked);
        const std::string name = path_of(std::string("r") + (blocked[1] == 'h' ? "1" : "2"));
        const std::string blocked_file = name + blocked;
        const std::string other_file = name + (blocked[1] == 'h' ? ".txt" : ".html");
        std::filesystem::create_directory(blocked_file);
        std::ofstream(other_file, std::ios::binary) << "old report";

        std::string errors;
        EXPECT_EQ(write_reports(name, errors), STATUS_REPORT_FAILED);
        EXPECT_EQ(errors, "morvanic-benchmark: cannot write report \"" + blocked_file +
                              "\": " + std::strerror(EISDIR) + "\n");
        EXPECT_TRUE(std::filesystem::is_directory(blocked_file));
        EXPECT_EQ(read_file(other_file, true), "old report");
    }
    // Nothing else: no temporary file stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              4);
}

TEST_F(ReportFiles, TheCheckBeforeTheRunNamesTheFirstFileThatCannotBeWritten) {
    std::filesystem::create_directory(directory / "r.txt");
    const struct {
        std::string report_name;
        std::string errors;
    } cases[] = {
        {path_of("fine"), ""},
        {path_of("r"), "morvanic-benchmark: cannot write report \"" + path_of("r.txt") +
                           "\": " + std::strerror(EISDIR) + "\n"},
        {path_of("missing/r"), "morvanic-benchmark: cannot write report \"" +
                                   path_of("missing/r.html") + "\": " + std::strerror(ENOENT) +
                                   "\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const int status = check_report_destinations(c.report_name.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors) << c.report_name;
        EXPECT_EQ(status, c.errors.empty() ? STATUS_OK : STATUS_REPORT_FAILED) << c.report_name;
    }
    // The check leaves nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ReportFiles, ALockHeldTooLongByAnotherRunFailsAndLeavesTheOldPair) {
    std::ofstream(directory / "r.html", std::ios::binary) << "old page";
    std::ofstream(directory / "r.txt", std::ios::binary) << "old text";
    const std::string lock_name = path_of("morvanic-benchmark.lock");
    platform::file_lock other_run;
    ASSERT_EQ(other_run.open(lock_name), 0);
    ASSERT_EQ(other_run.acquire(std::chrono::milliseconds(0)), 0);

    std::string errors;
    EXPECT_EQ(write_reports(path_of("r"), errors, std::chrono::milliseconds(50)),
              STATUS_REPORT_FAILED);
    EXPECT_EQ(errors, "morvanic-benchmark: cannot write reports \"" + path_of("r.html") +
                          "\" and \"" + path_of("r.txt") +
                          "\": another run has held the lock file \"" + lock_name +
                          "\" for 0.05 s; the old reports stay as they were\n");
    EXPECT_EQ(read_file(directory / "r.html", true), "old page");
    EXPECT_EQ(read_file(directory / "r.txt", true), "old text");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              3); // the reports and the lock file: no temporary stayed

    // Once the other run lets go, the pair is replaced and the lock file stays.
    other_run.release();
    EXPECT_EQ(write_reports(path_of("r"), errors), STATUS_OK);
    EXPECT_NE(read_file(directory / "r.html", true), "old page");
    EXPECT_TRUE(std::filesystem::is_regular_file(lock_name));
}

TEST_F(ReportFiles, BothReportsReplaceTheirOldFilesUnderTheLock) {
    // Between the two replacements the pair is mixed; no other run may take the lock there.
    std::ofstream(directory / "r.html", std::ios::binary) << "old page";
    std::ofstream(directory / "r.txt", std::ios::binary) << "old text";
    const std::string lock_name = path_of("morvanic-benchmark.lock");
    std::vector<std::string> seen;
    const auto look = [&](const std::string& replaced) {
        platform::file_lock other_run;
        ASSERT_EQ(other_run.open(lock_name), 0);
        const bool locked = other_run.acquire(std::chrono::milliseconds(0)) == ETIMEDOUT;
        const bool page_is_new = read_file(directory / "r.html", true) != "old page";
        const bool text_is_new = read_file(directory / "r.txt", true) != "old text";
        seen.push_back(replaced + (locked ? " locked" : " unlocked") +
                       (page_is_new ? ", new page" : ", old page") +
                       (text_is_new ? ", new text" : ", old text"));
    };
    EXPECT_EQ(write_report_files(record_object(object.get()), path_of("r").c_str(),
                                 REPORT_LOCK_PATIENCE, look),
              STATUS_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{path_of("r.html") + " locked, new page, old text",
                                              path_of("r.txt") + " locked, new page, new text"}));

    // Afterwards the lock is free again.
    platform::file_lock next_run;
    ASSERT_EQ(next_run.open(lock_name), 0);
    EXPECT_EQ(next_run.acquire(std::chrono::milliseconds(0)), 0);
}
