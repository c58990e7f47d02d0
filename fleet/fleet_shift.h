#pragma once
// A change of the whole fleet against its past: after maintenance (firmware, microcode, a
// kernel) most machines of a group move together against their own earlier results. That is
// not a fault of each node, and draining them would take the group out of service: such
// machines get the verdict fleet-shift (they fail, so that someone looks, but no drain hook
// drains them), and the report names the shift in one line. A machine that fell further than
// its group keeps below-previous. Verdicts against the group's reference are not touched.

#include "fleet/fleet_verdicts.h"

#include <string>

// A shift needs at least this many machines of a group compared with their earlier results,
// more than half of them below --fail-below-previous.
constexpr std::size_t FEWEST_MACHINES_OF_A_SHIFT = 3;

// Finds the shifts of judged verdicts (with rules.fail_below_previous; none without it),
// records them in verdicts.shifts and turns the below-previous verdicts of the machines that
// moved with their group into fleet-shift.
void find_fleet_shifts(fleet_verdicts& verdicts, const verdict_rules& rules);

// The shift in one line, e.g. "Fleet shift in Xeon 6130: 3 of 3 machines moved together
// against their earlier results, median ratio 0.64 (0.58-0.71): a change of the fleet
// (firmware, microcode, kernel?), not of a node; none is drained for it." Texts from files as
// they are, not yet made safe.
std::string fleet_shift_line(const fleet_verdicts& verdicts, const fleet_shift& shift);
