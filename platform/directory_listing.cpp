/*
 * Looks up and lists files through std::filesystem, turning UTF-8 names into paths on the way in
 * and back on the way out. The calls take an error_code instead of throwing file system errors:
 * the three predicates answer false when a lookup fails, while list_files returns a nonzero
 * number.
 */
#include "platform/directory_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// char8_t texts are UTF-8 by definition, so a path made from them means the same file on every
// system; a narrow path would follow the Windows code page.
std::filesystem::path path_of(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string name_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int errno_of(const std::error_code& error) {
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? (error.value() != 0 ? error.value() : 5)
               : 5; // EIO
}

} // namespace

bool is_directory(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_directory(path_of(name), error);
}

bool exists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(path_of(name), error);
}

bool is_regular_file(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(path_of(name), error);
}

int list_files(const std::string& directory, const std::string& suffix,
               std::vector<std::string>* names) {
    std::error_code error;
    std::filesystem::directory_iterator entries(path_of(directory), error);
    if (error) {
        return errno_of(error);
    }
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) {
            return errno_of(error);
        }
        const std::filesystem::directory_entry& entry = *entries;
        const std::string file = name_of(entry.path().filename());
        // The size test keeps the subtraction from wrapping: for ".json", "a.json" is compared
        // from position 1 and "x" is skipped.
        if (file.size() >= suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names->push_back(name_of(entry.path()));
        }
    }
    // A failed increment yields the end iterator, so the loop stops and the error is seen here;
    // names already appended stay.
    if (error) {
        return errno_of(error);
    }
    // Directory order is unspecified; this sorts the whole vector, including names it held before
    // the call.
    std::sort(names->begin(), names->end());
    return 0;
}

} // namespace platform
