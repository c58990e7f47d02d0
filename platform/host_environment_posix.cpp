// Host name and environment on POSIX systems.

#include "platform/host_environment.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name; // cut at the buffer's end and always terminated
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
