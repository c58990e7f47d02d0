#pragma once
// The fleet report's verdicts for Prometheus (--report ... --metrics): per machine its score,
// its ratio to its reference and to its own earlier result, and its verdict; and how many
// files got each verdict. One scrape of the controller then shows the whole fleet.

#include "fleet/fleet_statistics.h"

#include <string>

std::string fleet_metrics_text(const fleet_summary& summary);
