/*
 * Maps a menu number back to its command by searching TRAY_MENU, passing over separators.
 */
#include "zenvel/view/tray_menu.hpp"

namespace zenvel {

std::optional<TrayCommand> menu_command(int id) {
    for (const TrayMenuEntry& entry : TRAY_MENU)
        if (entry.command && static_cast<int>(*entry.command) == id) return entry.command;
    return std::nullopt;
}

}  // namespace zenvel
