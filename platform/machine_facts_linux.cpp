// Machine facts on Linux: uname, /etc/os-release, sysfs and the load averages.

#include "platform/machine_facts.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

namespace {

// The first line of a small system file, empty when it cannot be read.
std::string first_line(const char* file_name) {
    std::ifstream in(file_name);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string os_release_pretty_name() {
    std::ifstream in("/etc/os-release");
    const std::string key = "PRETTY_NAME=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

} // namespace

machine_facts read_machine_facts() {
    machine_facts facts;
    utsname names{};
    if (uname(&names) == 0) {
        facts.system_name = names.sysname;
        facts.system_version = names.release;
    }
    facts.distribution = os_release_pretty_name();
    facts.frequency_governor = first_line("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor");
    facts.has_load_averages = getloadavg(facts.load_averages, 3) == 3;
    return facts;
}

} // namespace platform
