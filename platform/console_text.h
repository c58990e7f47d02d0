#pragma once
// The program's command line and console as UTF-8 text, whatever the system's own encoding.

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The program's arguments, its name first, in UTF-8. Windows hands main() its arguments in
// the ANSI code page, which loses every character outside it, so there they are read again
// as UTF-16 from the system; elsewhere they are argv as given. May throw std::bad_alloc.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// True when the stream shows on a Windows console. The C library passes text to a console
// through a code page that lacks most characters, so UTF-8 text for it goes through
// write_console_text. Always false elsewhere, where terminals take the bytes as they are.
bool is_console(std::FILE* stream);

// Writes UTF-8 text to the console of a stream for which is_console is true, after what the
// stream still buffers. 0 or an errno value.
int write_console_text(std::FILE* stream, const std::string& text);

} // namespace platform
