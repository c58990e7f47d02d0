#pragma once
// Names of results files that runs on many machines can write into one shared directory
// (--results-dir) without ever meeting: the host, the start time and the process.

#include <ctime>
#include <string>

// "<host>-<yyyymmddThhmmssZ>-<process id>.json", e.g. "n1-20250301T120000Z-4711.json". Attempt
// 0 is that name; a later attempt, for a name that is taken, adds "-<attempt + 1>" before
// ".json". Characters of the host that are not letters, digits, '.', '-' or '_' become '_',
// and an unknown (empty) host is "unknown-host".
std::string results_file_name(const std::string& host, const std::tm& utc, unsigned long process_id,
                              int attempt);

// The name in the directory: one separator between them, none added after one.
std::string path_in_directory(const std::string& directory, const std::string& name);
