// morvanic-documents: writes the documents the build makes from the option table, the manual
// page and the bash completion, for installation and the packages.
//
//   morvanic-documents manual <file> <version> <yyyy-mm-dd>
//   morvanic-documents bash-completion <file>

#include "app/bash_completion.h"
#include "app/manual_page.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int write_file(const char* file_name, const std::string& text) {
    std::FILE* out = std::fopen(file_name, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "morvanic-documents: cannot write \"%s\"\n", file_name);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "morvanic-documents: cannot write \"%s\"\n", file_name);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "manual") == 0) {
        return write_file(argv[2], manual_page(argv[3], argv[4]));
    }
    if (argc == 3 && std::strcmp(argv[1], "bash-completion") == 0) {
        return write_file(argv[2], bash_completion_script());
    }
    std::fprintf(stderr, "usage: morvanic-documents manual <file> <version> <yyyy-mm-dd>\n"
                         "       morvanic-documents bash-completion <file>\n");
    return 2;
}
