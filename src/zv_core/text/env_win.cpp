#include <windows.h>

#include <cstdlib>

#include "zv_core/text/env.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core::platform {

std::optional<std::string> env_text(const char* name) {
    // The wide environment, so a user folder with Chinese letters arrives
    // whole instead of through the local code page.
    const wchar_t* value = ::_wgetenv(widen(name).c_str());
    if (!value || !*value) return std::nullopt;
    return narrow(value);
}

std::string machine_name() {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
    return narrow(std::wstring(name, size));
}

}  // namespace zv_core::platform
