#pragma once
// What a directory holds, by UTF-8 names on every system.

#include <string>
#include <vector>

namespace platform {

// True when the name is a directory (or a symbolic link to one).
bool is_directory(const std::string& name);

// True when something has this name (a dangling symbolic link does not count).
bool exists(const std::string& name);

// True when the name is a regular file (or a symbolic link to one).
bool is_regular_file(const std::string& name);

// The names (directory part included) of the entries directly in directory whose names end in
// suffix, in byte order: of every kind (a subdirectory, a pipe, a dangling link too), so that
// the caller can name each one it cannot use. 0 or an errno value.
int list_files(const std::string& directory, const std::string& suffix,
               std::vector<std::string>* names);

} // namespace platform
