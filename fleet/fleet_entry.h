#pragma once
// One results file as the fleet report sees it: who ran it and when, its two scores with
// their spread over repetitions, the kernel rates of every job, and the facts that explain a
// score. The front end fills it from a results file; the report layer only draws it.

#include "benchmark/settings_comparison.h"
#include "records/suite_shape.h"
#include "records/warning_kinds.h"

#include <limits>
#include <string>
#include <vector>

// A score as the file states it (the median repetition's), and the lowest and highest over
// its repetitions when it has more than one. NaN where the file says null.
struct fleet_score {
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    bool has_range = false; // minimum and maximum hold a spread over repetitions
};

struct fleet_job {
    std::string type;                // "Single core", "Manual", ...
    std::string build_variant;       // "Optimized" or "Non optimized"
    double rates[KERNEL_COUNT] = {}; // MFLOPS, NaN where the file says null
};

struct fleet_entry {
    std::string label;      // --label, else the Slurm node, else the host, else the file's name
    std::string start_time; // ISO 8601 UTC as the file states it; may be empty
    std::string file_name;  // as given or found in a directory
    fleet_score overall;    // the overall result
    fleet_score optimized;  // the optimized score
    fleet_score manual;     // the Manual job's score; NaN for a run of another plan
    int repetitions = 1;
    std::vector<fleet_job> jobs;
    // The facts behind the numbers; empty where the file does not say.
    std::string processor;
    std::string operating_system;
    std::string isa_level;
    std::string program_version;
    std::string verification;
    std::vector<std::string> warnings;
    std::vector<warning_kind> warning_kinds; // for each of warnings
    // Who the machine is: one file per machine counts, and each is matched with its own past.
    std::string given_label; // --label as the run was given it; empty when not given
    std::string node;        // the Slurm node name; empty outside Slurm
    std::string host;        // the host as the machine names itself; may be empty
    std::string partition;   // the Slurm partition; empty outside Slurm or when not told
    comparable_settings settings;
    // The conditions of the run that explain a low score; 0 or NaN where the file does not say.
    int threads = 0;            // the most threads any job of the run ran
    int logical_processors = 0; // of the machine
    // The lowest share of the processors any job had (0..1), and the largest change of the
    // machine's speed over a job (-0.2: 20 % slower after it); NaN when unknown.
    double processor_share = std::numeric_limits<double>::quiet_NaN();
    double speed_change = std::numeric_limits<double>::quiet_NaN();
    // The largest change of the throughput probe over a job, and the largest disagreement of
    // two jobs' passes (see benchmark/statistics.h); NaN when unknown.
    double throughput_change = std::numeric_limits<double>::quiet_NaN();
    double pass_disagreement = std::numeric_limits<double>::quiet_NaN();
};
