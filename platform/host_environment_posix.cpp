// Host name and environment on POSIX systems.

#include "platform/host_environment.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string host_name() {
    // Room for the longest name POSIX allows (255 bytes; Linux allows 64) and the terminating
    // byte, which gethostname must fit into the length it is given, or the name is refused.
    char name[256 + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name; // the last byte of the buffer stays 0
}

bool environment_value(const char* name, std::string* value) {
    const char* found = std::getenv(name);
    if (found == nullptr) {
        return false;
    }
    *value = found;
    return true;
}

} // namespace platform
