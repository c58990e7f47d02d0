#pragma once
// A binary scratch file in the temporary directory that a test writes through a FILE* and
// reads back whole; removed when it goes out of scope. (tmpfile() would create its file in
// the root of the current drive on Windows, which need not be writable.)

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class scratch_file {
  public:
    scratch_file() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("morvanic-scratch-" + std::to_string(random()) + ".bin");
        file_ = std::fopen(path_.string().c_str(), "w+b");
    }
    ~scratch_file() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;

    // Null when the file could not be created.
    std::FILE* get() const { return file_; }

    // Everything written so far; later writes still append.
    std::string contents() const {
        std::string text;
        if (file_ == nullptr) {
            return text;
        }
        std::fflush(file_);
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF) {
            text.push_back(static_cast<char>(c));
        }
        std::fseek(file_, 0, SEEK_END);
        return text;
    }

  private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};
