// Reading this 64-bit Arm processor under Linux: the hardware capabilities the kernel hands
// the process, and the processor's identity from /proc/cpuinfo or, where that names none (a
// container, an emulator), from MIDR_EL1, whose reading the kernel emulates.

#include "platform/aarch64_features.h"

#include <sys/auxv.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

const char* const level_names[] = {"armv8-a", "armv8.2-a+sve"};

std::string read_cpuinfo() {
    std::ifstream in("/proc/cpuinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

namespace detail {

const char* architecture_name() {
    return "aarch64";
}

const char* const* isa_level_names(int* count) {
    *count = static_cast<int>(sizeof level_names / sizeof level_names[0]);
    return level_names;
}

isa_level detect_highest_isa_level() {
    return highest_aarch64_level(getauxval(AT_HWCAP));
}

std::string read_processor_name() {
    std::string name = processor_name_from_cpuinfo(read_cpuinfo());
    if (name.empty() && (getauxval(AT_HWCAP) & hwcap_bit::CPUID) != 0) {
        std::uint64_t midr = 0;
        __asm__ __volatile__("mrs %0, midr_el1" : "=r"(midr));
        name = processor_id_name(processor_id_of_midr(midr));
    }
    return name;
}

} // namespace detail

} // namespace platform
