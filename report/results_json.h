#pragma once
// The results file: a whole run as one JSON document for other tools (schema in
// docs/results-json.md). Numbers keep their full precision; a number that is not finite is
// written as null.

#include "benchmark/benchmark.h"
#include "platform/scheduler_facts.h"

#include <optional>
#include <string>
#include <vector>

// The version of the document's layout; readers ignore keys they do not know, so adding keys
// keeps it, while renaming, removing or changing the meaning of one raises it.
constexpr int RESULTS_SCHEMA_VERSION = 1;

// What the front end knows of a run beyond its benchmark objects.
struct results_json_run {
    int execution_mode = MODE_FULL;
    double time_per_kernel = 0.0; // the setting; a job's own time is in the job
    int core_setting = 0;         // -j as given; 0 for all logical processors
    std::string start_time;       // ISO 8601 UTC, e.g. "2025-03-01T12:00:00Z"
    double wall_seconds = 0.0;
    std::vector<std::string> warnings; // as printed, after "morvanic-benchmark: warning: "
    bool repeated = false;             // --repeat given: every repetition and the spread are added
    int median_repetition = 0;         // index of the repetition the top-level results are from
    std::string host;                  // the machine's host name; empty when unknown
    std::optional<platform::scheduler_facts> scheduler; // when a batch scheduler started it
};

// The document of a finished run whose repetitions are the objects, in run order (a run
// without --repeat has one). May throw std::bad_alloc.
std::string results_json_text(const results_json_run& run,
                              const std::vector<benchmark*>& repetitions);
