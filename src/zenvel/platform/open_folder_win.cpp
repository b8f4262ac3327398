#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "zenvel/platform/open_folder.hpp"
#include "zv_core/text/win_text.hpp"

namespace zenvel {

std::optional<std::string> open_in_file_manager(const std::string& path) {
    const std::wstring wide = zv_core::platform::widen(path);
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors; most of them are also system error codes.
    if (result > 32) return std::nullopt;
    return zv_core::platform::system_message(result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                                                      : static_cast<DWORD>(result));
}

}  // namespace zenvel
