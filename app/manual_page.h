#pragma once
// The manual page morvanic-benchmark(1), in the man macros: its options made from the option
// table, so that it lists every option the program parses, with short sections around them.

#include <string>

// The page for this version, dated date (yyyy-mm-dd).
std::string manual_page(const std::string& version, const std::string& date);
