#pragma once
// The page's charts of scores over time: the fleet's median score per month, and for each
// machine that needs attention and has earlier results, its score over time with its group's
// median per month behind it. Inline SVG, readable without hovering: the values at both ends
// are written beside them.

#include "fleet/fleet_statistics.h"

#include <string>

// At most this many machines get a chart of their own; the text report and the verdict file
// hold every machine's history.
constexpr std::size_t MOST_HISTORY_CHARTS = 24;

// The "History" section of the page; empty when no machine has an earlier result.
std::string fleet_history_html(const fleet_summary& summary);
