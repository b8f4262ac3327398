#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zenvel {

// The program's name: the icon's first tooltip and the start of the title.
inline constexpr std::string_view APP_NAME = "Osterlin-Zenvel";

// The window title: the program's name and, after an ideographic space,
// the local date of its executable file ("更新:2026-11-7"), so a user can
// tell which build runs; the name alone when that date is unknown.
std::string app_title(std::optional<std::time_t> built);
std::string app_title();

}  // namespace zenvel
