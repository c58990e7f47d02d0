#pragma once
// Reading a results file back (see report/results_json.h): the parts that a comparison of
// two runs needs, with every key it relies on checked.

#include "records/suite_shape.h"

#include <optional>
#include <string>
#include <vector>

// A score's spread over the repetitions of a run, present when the run was repeated.
struct read_spread {
    double median = 0.0;
    double standard_deviation = 0.0;
};

struct read_job {
    std::string type;
    std::string build_variant;
    double score = 0.0; // NaN where the file says null
    double rates[KERNEL_COUNT] = {};
    std::optional<read_spread> spread;
};

struct read_results {
    int schema_version = 0;
    std::string version;
    std::string cpu;
    std::string mode;
    double time_per_kernel = 0.0;
    int thread_count = 0;
    std::string verdict;
    int repetitions = 1;
    std::vector<read_job> jobs;
    double overall_result = 0.0;
    double optimized_score = 0.0;
    std::optional<read_spread> overall_spread;
    std::optional<read_spread> optimized_spread;
};

// Reads and checks the file. On failure returns nothing and sets *error to one line, without
// the file name, saying what is wrong: the system's reason it cannot be read, that it is not
// a regular file or larger than RESULTS_FILE_SIZE_LIMIT (report/results_json.h), "not a JSON
// document", a NUL byte or bytes after the document, a schema version this program does not read,
// or the first key that is missing, of the wrong kind or (a whole number) out of its range.
std::optional<read_results> read_results_file(const std::string& file_name, std::string* error);
