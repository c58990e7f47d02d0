#pragma once
// --report: the fleet report of many results files, and node validation by its exit status.

#include "app/command.h"
#include "records/exit_status.h"

#include <cstdio>
#include <string>
#include <vector>

// The report name without -o: not the run's, so that a report of the fleet never replaces a
// machine's own report.
constexpr const char* DEFAULT_FLEET_REPORT_NAME = "morvanic-fleet-report";

struct fleet_request {
    std::vector<std::string> inputs; // results files and directories of them
    std::string report_name;         // the pair <name>.html and <name>.txt
    std::string baseline_file;       // empty: the fleet median is the reference
    double fail_below = 0.0;         // 0: no validation
    bool fail_on_optimized = false;  // validate the optimized score, not the overall result
    std::string group_by = "model";  // model, partition or none: one reference per group
    std::vector<std::string> previous_inputs; // earlier results: each machine's own past
    double fail_below_previous = 0.0;         // 0: no validation against the machine's past
    double fail_below_history = 0.0;          // 0: no validation against its usual score
    std::string verdict_file;                 // empty: no verdict file
    std::string metrics_file;                 // empty: no metrics for Prometheus
    std::string reference_file;               // --reference; empty: none
    std::string write_reference_file;         // --write-reference; empty: none
};

// Reads every results file named (a directory stands for its *.json files), with one warning
// line on err for each that cannot be used, is superseded by a newer file of its machine or
// is not comparable with its reference; writes the page and its text twin (and the verdict
// file) together and prints the text to out. Returns the exit status: 0; 1 when a report file
// cannot be written or a machine fails (below fail_below or without a ratio, below
// fail_below_previous against its own earlier result, below fail_below_history against the
// median of its comparable earlier results, or, with fail_below or fail_below_previous, not
// comparable; each
// named on err); 2 when no file is usable or the baseline is not (one line on err).
exit_status draw_fleet_report(const fleet_request& request, std::FILE* out, std::FILE* err);
