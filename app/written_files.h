#pragma once
// The files this process has written (reports, results and verdict files), in the order
// written, for the lines that name them before a console window closes.

#include <cstdio>
#include <string>
#include <vector>

void note_written_file(const std::string& file_name);

const std::vector<std::string>& written_files();

// The closing lines of a window that closes with the program: the files written, each by its
// full path, then a request to press Enter; returns once a line or the end of input arrives
// on in.
void name_files_and_wait_for_enter(const std::vector<std::string>& files, std::FILE* in,
                                   std::FILE* out);
