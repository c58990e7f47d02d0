// The front end's report stage: file names from the report name, both reports attempted,
// one error line per file that could not be written.

#include "app/report_files.h"
#include "report_snapshots.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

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
    int write_reports(const std::string& report_name, std::string& errors) {
        ::testing::internal::CaptureStderr();
        const int status = write_report_files(object.get(), report_name.c_str());
        errors = ::testing::internal::GetCapturedStderr();
        return status;
    }

    // The reason the system gives for not being able to create this file.
    static std::string reason_for(const std::string& file) {
        errno = 0;
        std::FILE* opened = std::fopen(file.c_str(), "w");
        EXPECT_EQ(opened, nullptr) << file << " can be created";
        if (opened != nullptr) {
            std::fclose(opened);
        }
        return std::strerror(errno);
    }

    benchmark_ptr object;
};

} // namespace

TEST_F(ReportFiles, OneCharacterNameGetsBothWholeExtensions) {
    std::string errors;
    EXPECT_EQ(write_reports(path_of("a"), errors), 0);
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
    EXPECT_NE(write_reports(name, errors), 0);
    EXPECT_EQ(errors, "morvanic-benchmark: cannot write report \"" + name + ".html\": " + reason +
                          "\nmorvanic-benchmark: cannot write report \"" + name +
                          ".txt\": " + reason + "\n");
}

TEST_F(ReportFiles, AFailedReportDoesNotStopTheOther) {
    // A directory in place of one report file makes only that one fail.
    for (const char* blocked : {".html", ".txt"}) {
        SCOPED_TRACE(blocked);
        const std::string name = path_of(std::string("r") + (blocked[1] == 'h' ? "1" : "2"));
        const std::string blocked_file = name + blocked;
        const std::string other_file = name + (blocked[1] == 'h' ? ".txt" : ".html");
        std::filesystem::create_directory(blocked_file);
        const std::string reason = reason_for(blocked_file);

        std::string errors;
        EXPECT_NE(write_reports(name, errors), 0);
        EXPECT_EQ(errors, "morvanic-benchmark: cannot write report \"" + blocked_file +
                              "\": " + reason + "\n");
        EXPECT_TRUE(std::filesystem::is_regular_file(other_file));
        EXPECT_GT(std::filesystem::file_size(other_file), 0u);
    }
}
