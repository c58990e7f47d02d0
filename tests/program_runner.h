#pragma once
// The real program started as a separate process by the end-to-end tests: its path, a
// shell command with its exit status, and a fixture with a fresh directory for each test's
// files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The program's path as the test process can start it. Under Wine the build hands over a
// Unix path, which Windows programs reach through drive Z:.
inline std::string program_path() {
    std::string path = MORVANIC_PROGRAM_PATH;
#ifdef _WIN32
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
    }
#endif
    return path;
}

// The start of a command line that runs the program: its quoted path, after the emulator of
// a cross build for another processor (qemu-user), which has no way to start the program on
// its own when the test runs in it too.
inline std::string program_command() {
    std::string emulator;
#ifdef MORVANIC_PROGRAM_EMULATOR
    emulator = std::string(MORVANIC_PROGRAM_EMULATOR) + " ";
#endif
    return emulator + "\"" + program_path() + "\"";
}

// Runs a UTF-8 command line through the system's shell and returns the program's exit
// status. A file size limit (POSIX only) is set as prlimit or ulimit would set it, signal
// and all: the program itself must turn the signal into a failed write.
inline int run_command(const std::string& command, unsigned long file_size_limit = 0) {
#ifdef _WIN32
    (void)file_size_limit;
    // The narrow std::system would pass the command in the ANSI code page.
    std::wstring wide(command.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return _wsystem(wide.c_str());
#else
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (file_size_limit != 0) {
            const rlimit limit{file_size_limit, file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Paths as UTF-8 text, and back: the narrow path functions of Windows use the ANSI code page.
inline std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file that the program wrote as standard output or error.
inline std::string read_file(const std::filesystem::path& path) {
    std::string text = read_bytes(path);
#ifdef _WIN32
    // Standard output is a text stream on Windows: every "\n" reaches the file as "\r\n".
    // The progress line's lone carriage returns are never followed by a line feed.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines.push_back(text[i]);
        }
    }
    text = lines;
#endif
    return text;
}

inline std::string in_quotes(const std::string& text) {
    return "\"" + text + "\"";
}

struct program_result {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Where a run's standard output goes, and the largest file it may write.
struct run_setup {
    std::string standard_output; // a device instead of a file in the test's directory
    unsigned long file_size_limit = 0;
    bool error_into_output = false; // standard error into the same file, in the order written
};

// A fresh directory for one test's output files and reports, removed with everything in it.
class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        directory =
            std::filesystem::temp_directory_path() / ("morvanic-e2e-" + std::to_string(random()));
        ASSERT_TRUE(std::filesystem::create_directory(directory)) << directory.string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::string report_name() const { return utf8_of(directory / "r"); }

    // Runs the program with these arguments (UTF-8, already quoted where needed), its
    // standard output and error going to files in the directory, which are removed again.
    // The tag sets apart the output files of runs that run at the same time.
    program_result run(const std::string& arguments, const run_setup& setup = {},
                       const std::string& tag = "") const {
        std::filesystem::path out = directory / ("stdout" + tag + ".txt");
        std::filesystem::path err = directory / ("stderr" + tag + ".txt");
        const std::string out_name =
            setup.standard_output.empty() ? utf8_of(out) : setup.standard_output;
        const std::string err_redirect =
            setup.error_into_output ? " 2>&1" : " 2>" + in_quotes(utf8_of(err));
        std::string command =
            program_command() + " " + arguments + " >" + in_quotes(out_name) + err_redirect;
#ifdef _WIN32
        // cmd /c drops the first and the last quote of a line that starts with one.
        command = in_quotes(command);
#endif
        program_result result;
        result.exit_status = run_command(command, setup.file_size_limit);
        if (setup.standard_output.empty()) {
            result.out = read_file(out);
            std::filesystem::remove(out);
        }
        if (!setup.error_into_output) {
            result.err = read_file(err);
            std::filesystem::remove(err);
        }
        return result;
    }

    // Files the program left in the directory (the reports, if any).
    bool directory_is_empty() const {
        return std::filesystem::is_empty(directory);
    }

    std::filesystem::path directory;
};
