#pragma once
// The verdict file (--verdict): one JSON document with the verdict of every machine, for
// scripts (the batch job, a drain hook) to act on. Its keys are in docs/fleet-verdicts.md.

#include "fleet/fleet_statistics.h"

#include <string>

constexpr int VERDICT_SCHEMA_VERSION = 1;

// The document, two-space indented with a final line end. baseline_file: as given, empty for
// none.
std::string fleet_verdict_json(const fleet_summary& summary, const std::string& baseline_file);
