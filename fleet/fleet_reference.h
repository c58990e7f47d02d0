#pragma once
// The reference file (--reference, --write-reference): the expected scores of each group of
// machines (a processor model or a Slurm partition, of one architecture), each with its
// tolerance and the settings it was measured with, written once from a known-good run (the
// medians of its groups) and read at every later check. A group of a few machines then has a
// reference other than itself, and a group whose median is slow is still judged. See
// docs/fleet-reference.md.

#include "fleet/fleet_verdicts.h"

#include <optional>
#include <string>
#include <vector>

constexpr int REFERENCE_FILE_VERSION = 1;
// The tolerance --write-reference gives each group without --fail-below: 0.8 x the reference.
constexpr double DEFAULT_REFERENCE_TOLERANCE = 0.2;

struct reference_entry {
    std::string group;        // as the report names it without the architecture
    std::string architecture; // "x86-64", "aarch64"
    double overall = 0.0;     // NaN where the entry has none
    double optimized = 0.0;
    double manual = 0.0;
    double tolerance = DEFAULT_REFERENCE_TOLERANCE; // a machine fails below 1 - tolerance
    std::size_t machines = 0;                       // the machines it was made from
    std::optional<comparable_settings> settings;    // none: the group's own usual settings
};

struct fleet_reference {
    std::string group_by; // "model", "partition" or "none"
    std::vector<reference_entry> entries;

    // The entry of a group by its name and architecture; null when there is none.
    const reference_entry* find(const std::string& group, const std::string& architecture) const;
};

// Reads a reference file; nothing after setting *reason ("not a JSON document", "groups[2]:
// tolerance must be above 0 and below 1", ...).
std::optional<fleet_reference> read_fleet_reference(const std::string& file_name,
                                                    std::string* reason);

// The reference file of the judged fleet: one entry per group, from the medians of its
// comparable machines, with tolerance 1 - fail_below (DEFAULT_REFERENCE_TOLERANCE without it).
std::string fleet_reference_json(const fleet_verdicts& verdicts, fleet_grouping grouping,
                                 double fail_below);
