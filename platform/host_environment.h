#pragma once
// Where the program runs: the machine's host name and the process's environment, as UTF-8.

#include <string>

namespace platform {

// The host name the machine calls itself (gethostname; on Windows the DNS host name). Empty
// when it cannot be read; may throw std::bad_alloc.
std::string host_name();

// The value of the environment variable name: true with *value set when it is defined (an
// empty value counts), false when it is not. May throw std::bad_alloc.
bool environment_value(const char* name, std::string* value);

} // namespace platform
