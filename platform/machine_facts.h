#pragma once
// Facts about the machine that a results file records beside the scores: the operating
// system, and on Linux the processor frequency governor and the load averages. What cannot
// be read stays empty.

#include <string>

namespace platform {

struct machine_facts {
    std::string system_name;        // "Linux", "Windows"
    std::string system_version;     // kernel release on Linux, "major.minor.build" on Windows
    std::string distribution;       // Linux: PRETTY_NAME of /etc/os-release
    std::string frequency_governor; // Linux: cpufreq scaling governor of processor 0
    bool has_load_averages = false;
    double load_averages[3] = {}; // over 1, 5 and 15 minutes

    bool operator==(const machine_facts&) const = default;
};

// Reads what the system tells; never fails, may throw std::bad_alloc.
machine_facts read_machine_facts();

} // namespace platform
