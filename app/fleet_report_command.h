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
};

// Reads every results file named (a directory stands for its *.json files), with one warning
// line on err for each that cannot be used; writes the page and its text twin as one pair and
// prints the text to out. Returns the exit status: 0; 1 when a report file cannot be written
// or, with fail_below, when a machine's ratio to the reference is below it or missing (each
// such machine named on err); 2 when no file is usable or the baseline is not (one line on
// err).
exit_status draw_fleet_report(const fleet_request& request, std::FILE* out, std::FILE* err);
