#pragma once
// The fleet report's page: one self-contained HTML document with inline SVG charts and no
// script, that opens offline, prints, and is well-formed XML as a whole. It shows every
// machine's scores with their spread over repetitions and its ratio to the reference, the 24
// kernel rates (machine by machine for a small fleet, as a distribution per kernel for a
// large one), and the facts behind the numbers.

#include "fleet/fleet_statistics.h"

#include <string>

std::string fleet_html_page(const fleet_summary& summary);
