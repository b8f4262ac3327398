#pragma once
// What the notification-area icon offers: the commands it gives the
// controller and the menu that lists them.

#include <array>
#include <optional>
#include <string_view>

namespace zenvel {

// A click on the icon and another copy's wake both show the window. The
// numbers are what a toolkit's menu knows each entry by.
enum class TrayCommand { show_window = 1, open_pool = 2, toggle_sharing = 3, about = 4, quit = 9 };

struct TrayMenuEntry {
    std::optional<TrayCommand> command;  // none: a separator
    std::string_view label;
};
inline constexpr std::array<TrayMenuEntry, 7> TRAY_MENU{{
    {TrayCommand::show_window, "打開主畫面"},
    {TrayCommand::open_pool, "打開分享池資料夾"},
    {std::nullopt, ""},
    {TrayCommand::toggle_sharing, "開始／停止分享"},
    {std::nullopt, ""},
    {TrayCommand::about, "關於 Zenvel"},
    {TrayCommand::quit, "結束"},
}};

// The entry a toolkit's menu reported by its number; none for a number the
// menu does not hold.
std::optional<TrayCommand> menu_command(int id);

}  // namespace zenvel
