#pragma once
// Reading a results file back (see report/results_json.h): the parts that a comparison of
// two runs needs, with every key it relies on checked.

#include "records/suite_shape.h"

#include <cstddef>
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

// The largest results file read: a run writes about 10 KB, a hundred repetitions about 1 MB.
constexpr std::size_t RESULTS_FILE_SIZE_LIMIT = 64u << 20;
// The largest thread count read: -j allows 4096, and a run with -j 0 uses every logical
// processor, which no machine has more than this many of.
constexpr int MAX_READ_THREAD_COUNT = 65536;

// Reads and checks the file. On failure returns nothing and sets *error to one line, without
// the file name, saying what is wrong: the system's reason it cannot be read, that it is not
// a regular file or larger than RESULTS_FILE_SIZE_LIMIT, "not a JSON document", a NUL byte or
// bytes after the document, a schema version this program does not read, or the first key
// that is missing, of the wrong kind or (a whole number) out of its range.
std::optional<read_results> read_results_file(const std::string& file_name, std::string* error);
