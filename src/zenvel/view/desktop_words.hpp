#pragma once
// What each desktop calls its own places, for texts that send the user
// there: Windows users look for the icon in the bottom-right corner and
// dial broadband with the system's dialler; Linux desktops put the icon in
// a system tray wherever their panel is.

#include <string_view>

namespace zenvel {

#ifdef _WIN32
inline constexpr std::string_view TRAY_PLACE = "右下角";
inline constexpr std::string_view TRASH_NAME = "資源回收筒";
inline constexpr std::string_view DIAL_HOW = "（例如用「寬頻撥號管理」）";
#else
inline constexpr std::string_view TRAY_PLACE = "系統匣";
inline constexpr std::string_view TRASH_NAME = "回收桶";
inline constexpr std::string_view DIAL_HOW = "（在系統的網路設定裡）";
#endif

}  // namespace zenvel
