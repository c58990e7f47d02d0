#pragma once
// Results files for the fleet report: the files that the arguments name (a directory stands
// for its *.json files), each read into a fleet_entry or refused with the reason.

#include "fleet/fleet_verdicts.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The files the arguments name, in argument order, a directory's files by name. An argument
// that is neither a file nor a readable directory is given back as a file, so that reading it
// names the reason.
std::vector<std::string> results_files_named(const std::vector<std::string>& arguments,
                                             std::vector<unusable_file>* unusable);

// Reads one results file. On failure returns nothing and sets *reason to one line without the
// file name: the system's reason it cannot be read, that it is too large, not JSON, not a
// results file, of another schema version, lacks a key the report needs, or holds a run
// whose verification did not pass.
std::optional<fleet_entry> read_fleet_entry(const std::string& file_name, std::string* reason);
