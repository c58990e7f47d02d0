/*
 * Turns plain values into a file name and joins it to a directory. Nothing here looks whether a
 * name is taken, so the attempt number has to come from the caller.
 */
#include "app/results_naming.h"

#include "platform/file_system.h"

#include <cstdio>

namespace {

// A host name can hold anything the system allows; a file name must stay one name on every
// system.
std::string name_safe(const std::string& host) {
    if (host.empty()) {
        return "unknown-host";
    }
    std::string safe = host;
    // Works byte by byte, so a letter of two bytes in UTF-8 becomes "__".
    for (char& c : safe) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!kept) {
            c = '_';
        }
    }
    return safe;
}

} // namespace

std::string results_file_name(const std::string& host, const std::tm& utc, unsigned long process_id,
                              int attempt) {
    char stamp[80];
    // tm_year counts from 1900 and tm_mon from 0: 125 and 2 give "202503".
    std::snprintf(stamp, sizeof stamp, "%04i%02i%02iT%02i%02i%02iZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string name = name_safe(host);
    name.append("-").append(stamp).append("-").append(std::to_string(process_id));
    if (attempt > 0) {
        name.append("-").append(std::to_string(attempt + 1));
    }
    return name.append(".json");
}

std::string path_in_directory(const std::string& directory, const std::string& name) {
    // The empty test must come first, since back() needs a character; an empty directory yields
    // the bare name, not "/name".
    if (directory.empty() || platform::is_path_separator(directory.back())) {
        return directory + name;
    }
    return directory + "/" + name;
}
