#pragma once
// Results files for the fleet report: the files that the arguments name (a directory stands
// for its *.json files), each read into a fleet_entry or refused with the reason.

#include "fleet/fleet_verdicts.h"
#include "platform/guarded_files.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A results file as it is shown (as given, or the directory as given and the entry's name)
// and the name it is opened by (the same, but for a Windows entry named like a device).
struct named_file {
    std::string name;
    std::string path;
};

// The files the arguments name, in argument order, a directory's *.json entries by name (of
// every kind, so that reading each names why it cannot be used). An argument that is neither
// a file nor a readable directory is given back as a file, so that reading it names the
// reason. A directory that cannot be listed or has no *.json entry is unusable.
std::vector<named_file> results_files_named(const std::vector<std::string>& arguments,
                                            std::vector<unusable_file>* unusable);

// Reads the files of one report: each file once, however it is reached (the same name twice,
// a directory and a file in it, "dir" and "dir/../dir", a link): a file already read under
// another name is refused as "the same file as ...".
class fleet_reader {
  public:
    std::optional<fleet_entry> read(const named_file& file, std::string* reason);

  private:
    std::map<platform::file_identity, std::string> names_read_; // the first name of each file
    // The bytes of the file being read, kept for the next: thousands of files are read one
    // after the other, and one buffer spares the allocator a large block each time.
    std::string buffer_;
};

// Reads one results file. On failure returns nothing and sets *reason to one line without the
// file name: the system's reason it cannot be read, that it is too large, not JSON, not a
// results file, of another schema version, lacks a key the report needs, or holds a run
// whose verification did not pass.
std::optional<fleet_entry> read_fleet_entry(const std::string& file_name, std::string* reason);
