// The 64-bit Arm levels and processor names, from bits and texts the caller reads; nothing
// here touches the processor, so the tests can hand in any processor's values.

#include "platform/aarch64_features.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Demands every bit of wanted; a plain non-zero test of the masked value would pass a processor
// that has just one of them.
bool has_all(std::uint64_t value, std::uint64_t wanted) {
    return (value & wanted) == wanted;
}

struct implementer_entry {
    unsigned code;
    const char* name;
};

// The implementer codes of the Arm architecture's MIDR register.
constexpr implementer_entry implementers[] = {
    {0x41, "Arm"},       {0x42, "Broadcom"},  {0x43, "Cavium"},        {0x46, "Fujitsu"},
    {0x48, "HiSilicon"}, {0x4e, "NVIDIA"},    {0x50, "Applied Micro"}, {0x51, "Qualcomm"},
    {0x61, "Apple"},     {0x6d, "Microsoft"}, {0xc0, "Ampere"},
};

// A part number means something only together with its implementer, since each implementer numbers
// its own cores; a lookup must therefore match both fields.
struct part_entry {
    unsigned implementer;
    unsigned part;
    const char* name;
};

// The cores found in servers and cloud instances, and the common ones of boards and laptops.
constexpr part_entry parts[] = {
    {0x41, 0xd03, "Cortex-A53"},  {0x41, 0xd04, "Cortex-A35"},  {0x41, 0xd05, "Cortex-A55"},
    {0x41, 0xd07, "Cortex-A57"},  {0x41, 0xd08, "Cortex-A72"},  {0x41, 0xd09, "Cortex-A73"},
    {0x41, 0xd0a, "Cortex-A75"},  {0x41, 0xd0b, "Cortex-A76"},  {0x41, 0xd0c, "Neoverse-N1"},
    {0x41, 0xd0d, "Cortex-A77"},  {0x41, 0xd40, "Neoverse-V1"}, {0x41, 0xd41, "Cortex-A78"},
    {0x41, 0xd44, "Cortex-X1"},   {0x41, 0xd46, "Cortex-A510"}, {0x41, 0xd47, "Cortex-A710"},
    {0x41, 0xd48, "Cortex-X2"},   {0x41, 0xd49, "Neoverse-N2"}, {0x41, 0xd4a, "Neoverse-E1"},
    {0x41, 0xd4b, "Cortex-A78C"}, {0x41, 0xd4d, "Cortex-A715"}, {0x41, 0xd4e, "Cortex-X3"},
    {0x41, 0xd4f, "Neoverse-V2"}, {0x41, 0xd80, "Cortex-A520"}, {0x41, 0xd81, "Cortex-A720"},
    {0x41, 0xd82, "Cortex-X4"},   {0x41, 0xd84, "Neoverse-V3"}, {0x41, 0xd8e, "Neoverse-N3"},
    {0x43, 0x0a1, "ThunderX"},    {0x43, 0x0af, "ThunderX2"},   {0x46, 0x001, "A64FX"},
    {0x48, 0xd01, "Kunpeng-920"}, {0x4e, 0x004, "Carmel"},      {0x50, 0x000, "X-Gene"},
    {0x51, 0xc00, "Falkor"},      {0xc0, 0xac3, "Ampere-1"},    {0xc0, 0xac4, "Ampere-1a"},
};

// Returns null for a code outside the table, which processor_id_name uses to fall back to plain
// numbers. The result points at a string literal, so it stays valid and nobody frees it.
const char* implementer_name(unsigned code) {
    for (const implementer_entry& entry : implementers) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return nullptr;
}

// The number after the colon of a "name : value" line, in any base strtoul reads (the kernel
// writes hexadecimal with 0x); -1 when there is none.
long field_number(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return -1;
    }
    // strtoul needs a terminated string and a view into the middle of the text has no terminator,
    // hence the copy. Blanks after the colon are skipped by strtoul itself.
    const std::string value(line.substr(colon + 1));
    char* end = nullptr;
    const unsigned long number = std::strtoul(value.c_str(), &end, 0);
    // An end pointer that has not moved means no digits were read; without this test an empty
    // value would pass as the number 0.
    if (end == value.c_str()) {
        return -1;
    }
    return static_cast<long>(number);
}

// Accepts the name only when nothing but blanks or tabs stands between it and the colon, so a
// longer field name that merely begins with the same words is refused.
bool starts_with_field(std::string_view line, std::string_view name) {
    if (line.substr(0, name.size()) != name) {
        return false;
    }
    const std::string_view rest = line.substr(name.size());
    return rest.find_first_not_of(" \t") != std::string_view::npos &&
           rest[rest.find_first_not_of(" \t")] == ':';
}

} // namespace

isa_level highest_aarch64_level(std::uint64_t hwcap) {
    using namespace hwcap_bit;
    // One missing bit of the eight is enough to drop to the baseline: a processor reporting SVE
    // but not CRC32 gets BASELINE.
    const bool sve = has_all(hwcap, FP | ASIMD | CRC32 | ATOMICS | FPHP | ASIMDHP | ASIMDRDM | SVE);
    return sve ? aarch64::SVE : aarch64::BASELINE;
}

// Keeps only the implementer and part fields, so two revisions of one core compare equal. For
// example, 0x413fd0c1 gives implementer 0x41 and part 0xd0c, which processor_id_name turns into
// "Arm Neoverse-N1".
processor_id processor_id_of_midr(std::uint64_t midr) {
    return processor_id{static_cast<unsigned>((midr >> 24) & 0xff),
                        static_cast<unsigned>((midr >> 4) & 0xfff)};
}

std::string processor_id_name(processor_id id) {
    char text[64];
    const char* implementer = implementer_name(id.implementer);
    if (implementer == nullptr) {
        std::snprintf(text, sizeof text, "implementer 0x%02x part 0x%03x", id.implementer, id.part);
        return text;
    }
    for (const part_entry& entry : parts) {
        if (entry.implementer == id.implementer && entry.part == id.part) {
            return std::string(implementer) + " " + entry.name;
        }
    }
    std::snprintf(text, sizeof text, "%s part 0x%03x", implementer, id.part);
    return text;
}

// Walks the text line by line, pairing each part with the implementer read before it, and collects
// the distinct pairs in a vector searched linearly, which preserves the order of first appearance.
std::string processor_name_from_cpuinfo(std::string_view cpuinfo) {
    // Each processor's block names its implementer before its part.
    std::vector<processor_id> kinds;
    long implementer = -1;
    while (!cpuinfo.empty()) {
        const std::size_t end = cpuinfo.find('\n');
        const std::string_view line = cpuinfo.substr(0, end);
        // The last line may lack a newline. Then end is npos, and end + 1 would wrap to 0 and
        // leave the text unshortened, so the loop would never finish.
        cpuinfo = end == std::string_view::npos ? std::string_view() : cpuinfo.substr(end + 1);
        if (starts_with_field(line, "CPU implementer")) {
            implementer = field_number(line);
        } else if (starts_with_field(line, "CPU part") && implementer >= 0) {
            const long part = field_number(line);
            if (part >= 0) {
                // The masks match the field widths used for MIDR, so both sources yield comparable
                // identities.
                const processor_id id{static_cast<unsigned>(implementer) & 0xff,
                                      static_cast<unsigned>(part) & 0xfff};
                bool seen = false;
                for (const processor_id& kind : kinds) {
                    seen = seen || kind == id;
                }
                if (!seen) {
                    kinds.push_back(id);
                }
            }
            // The implementer is used up by its part; a later block without a readable implementer
            // is skipped instead of borrowing this one.
            implementer = -1;
        }
    }
    std::string name;
    for (const processor_id& kind : kinds) {
        name += (name.empty() ? "" : " + ") + processor_id_name(kind);
    }
    return name;
}

} // namespace platform
