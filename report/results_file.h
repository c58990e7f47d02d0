#pragma once
// The results file: a whole run record as one JSON document for other tools (schema in
// docs/results-json.md), written and read back by the same list of keys. Numbers keep their
// full precision; a number that is not finite is written as null and reads back as NaN.

#include "report/record_writer.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

// The version of the document's layout; readers ignore keys they do not know, so adding keys
// keeps it, while renaming, removing or changing the meaning of one raises it.
constexpr int RESULTS_SCHEMA_VERSION = 1;

// What a reader of results files accepts, with room above what a run writes. The largest file:
// a run writes about 10 KB, a hundred repetitions about 1 MB. (Parsed, a file takes up to
// eight times its size in memory.)
constexpr std::size_t RESULTS_FILE_SIZE_LIMIT = 16u << 20;
// The largest thread count (run.thread_count, jobs[].threads, machine.logical_processors):
// -j allows 4096, and -j 0 uses every logical processor, which no machine has more than this
// many of.
constexpr int MAX_RESULTS_THREAD_COUNT = 65536;
// The largest run.repetitions, as --repeat allows.
constexpr int MAX_RESULTS_REPETITIONS = 100;

// The document of a finished run. May throw std::bad_alloc.
std::string results_json_text(const run_record& record);
void write_results_json(const run_record& record, std::FILE* out);

// Binary mode: the document's lines end in LF on every platform.
extern const record_writer results_file_writer;

// Reads a document back into a record. What a file holds is a subset of the record: the
// speed probes around the jobs are not in it, and the settings as given are those as used,
// but for the core count (-j as given). The keys that --compare relies on must be there
// (docs/results-json.md); every other key is read when present. On failure returns nothing
// and sets *error to one line, without the file name, saying what is wrong: the system's
// reason it cannot be read, that it is not a regular file or larger than
// RESULTS_FILE_SIZE_LIMIT (platform::read_small_regular_file), "not a JSON document", a NUL
// byte, bytes after the document or too deep a nesting (parse_whole_json_document), a schema
// version this program does not read, or the first key that is missing, of the wrong kind or
// (a whole number) outside its range. Texts of the file in the message are shown through
// visible_text.
std::optional<run_record> parse_results_json(const std::string& text, std::string* error);
std::optional<run_record> read_results_file(const std::string& file_name, std::string* error);

// How much of a results file a reader takes.
struct results_reading {
    // Only files of this program: a document whose program.name is not "morvanic-benchmark"
    // is refused as "not a results file of morvanic-benchmark" before anything else in it is
    // read, so a file of another tool is named as such whatever else it lacks.
    bool this_program_only = false;
    // The file as its median repetition: every repetition in full and the fingerprints of the
    // cross-check are neither read nor checked, and the record holds one repetition.
    bool median_only = false;
};

// A results file as a reader takes it: the record of its run and what the file says beside
// the record.
struct results_file_content {
    run_record record;
    // run.repetitions: the repetitions the run made, whether or not the record holds them all.
    int repetition_count = 1;
};

// Parses text as one results document and reads it as how asks; fails as parse_results_json
// does.
std::optional<results_file_content>
parse_results_file(const std::string& text, const results_reading& how, std::string* error);
