#pragma once
// run.start_time as this program writes it: UTC in the one RFC 3339 form
// "2026-12-18T05:33:37Z" (whole seconds, "T" and "Z" in capitals). The fleet report trusts no
// other form: which file of a machine is newest, and which is its earlier result, go by it.

#include <cstdint>
#include <optional>
#include <string_view>

// Seconds since 1970-01-01T00:00:00Z of a time in exactly that form with a date and time that
// exist; nothing for any other text.
std::optional<std::int64_t> start_time_seconds(std::string_view text);
