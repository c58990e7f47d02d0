#pragma once
// The results-file half of the end-to-end workstation test, which shares one run of the
// program with the console half (the run takes half a minute): the file it wrote as
// <directory>/r.json against its text report <directory>/r.txt and its standard error, and
// the file compared with itself through run.

#include "tests/program_runner.h"

#include <filesystem>
#include <functional>
#include <string>

void expect_workstation_results_file(const std::filesystem::path& directory, const std::string& err,
                                     const std::function<program_result(const std::string&)>& run);
