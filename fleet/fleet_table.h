#pragma once
// The fleet report's text twin: the machines in report order with their scores, ratios and
// marks, the spread of every kernel's rate, and the facts of every file, in aligned columns.
// Also what the command prints to the console.

#include "fleet/fleet_statistics.h"

#include <string>

std::string fleet_text_table(const fleet_summary& summary);
