/*
 * Keeps one list of file names for the whole process and prints the closing lines of a window.
 * Names are stored as given and made absolute only when printed, against the working directory of
 * that moment.
 */
#include "app/written_files.h"

#include "app/print_text.h"

#include <filesystem>
#include <system_error>

namespace {

std::vector<std::string> files;

// The name as a full path: the window may be gone before its folder is known otherwise.
std::string full_path(const std::string& file_name) {
    std::error_code error;
    // The u8string makes the path read the bytes as UTF-8, not in the system's narrow encoding.
    const std::filesystem::path path =
        std::filesystem::absolute(std::u8string(file_name.begin(), file_name.end()), error);
    if (error) {
        return file_name;
    }
    // Resolves "." and ".." in the text alone: "/w/out/../a.json" becomes "/w/a.json".
    const std::u8string text = path.lexically_normal().u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

void note_written_file(const std::string& file_name) {
    files.push_back(file_name);
}

const std::vector<std::string>& written_files() {
    return files;
}

void name_files_and_wait_for_enter(const std::vector<std::string>& written, std::FILE* in,
                                   std::FILE* out) {
    if (written.empty()) {
        print_text(out, "\nNo file was written.\n");
    } else {
        print_text(out, "\nFiles written:\n");
        for (const std::string& file_name : written) {
            print_text(out, "  %s\n", full_path(file_name).c_str());
        }
    }
    print_text(out, "Press Enter to close this window.\n");
    std::fflush(out);
    // An int, so that EOF stays distinct from every byte.
    int c = 0;
    do {
        c = std::fgetc(in);
    } while (c != '\n' && c != EOF);
}
