// Host name and environment on Windows, through the UTF-16 interfaces.

#include "platform/host_environment.h"
#include "platform/utf16_win32.h"

#include <windows.h>

#include <string>

namespace platform {

std::string host_name() {
    DWORD length = 0;
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &length); // asks for the size
    if (length == 0) {
        return {};
    }
    std::wstring wide(length, L'\0');
    if (!GetComputerNameExW(ComputerNameDnsHostname, wide.data(), &length)) {
        return {};
    }
    wide.resize(length);
    return detail::to_utf8(wide.c_str());
}

bool environment_value(const char* name, std::string* value) {
    std::wstring wide_name;
    if (detail::to_utf16(name, wide_name) != 0) {
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        // An empty value also reports 0, but leaves no error.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return false;
        }
        value->clear();
        return true;
    }
    std::wstring wide(size, L'\0');
    size = GetEnvironmentVariableW(wide_name.c_str(), wide.data(), size);
    wide.resize(size);
    *value = detail::to_utf8(wide.c_str());
    return true;
}

} // namespace platform
