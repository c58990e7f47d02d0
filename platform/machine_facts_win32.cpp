// Machine facts on Windows: the true version from RtlGetVersion, which, unlike GetVersionEx,
// does not depend on what the program's manifest declares.

#include "platform/machine_facts.h"

#include <windows.h>

#include <string>

namespace platform {

machine_facts read_machine_facts() {
    machine_facts facts;
    facts.system_name = "Windows";
    using rtl_get_version = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto get_version =
        ntdll == nullptr ? nullptr
                         : reinterpret_cast<rtl_get_version>(
                               reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (get_version != nullptr && get_version(&version) == 0) {
        facts.system_version = std::to_string(version.dwMajorVersion) + "." +
                               std::to_string(version.dwMinorVersion) + "." +
                               std::to_string(version.dwBuildNumber);
    }
    return facts;
}

} // namespace platform
