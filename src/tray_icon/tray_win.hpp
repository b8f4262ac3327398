#pragma once
// The Win32 side of the icon, for the program and its tests: the names by
// which a second copy finds the first, the drawn icon and the menu.

#include <windows.h>

#include <string>
#include <vector>

#include "tray_icon/tray.hpp"

namespace tray_icon {

// The hidden window's class and title: a second copy finds the first by it.
inline constexpr wchar_t CLASS_NAME[] = L"OsterlinZenvelPCTray";
// The shell's callback for events on the icon.
inline constexpr UINT MSG_TRAY = WM_APP + 1;
// Posted by another copy's wake_existing: show the main window.
inline constexpr UINT MSG_SHOW = WM_APP + 5;
// Posted by the installer and the uninstaller: end the program, as the
// icon's menu does, so its files can be replaced or removed.
inline constexpr UINT MSG_QUIT = WM_APP + 6;

// The icon drawn at run time: text on a rounded square. size 0 takes the
// system's small icon size (at least 16). The caller owns the handle and
// destroys it with DestroyIcon.
HICON make_icon(const std::string& text, const std::string& bg = "#5cb85c", const std::string& fg = "#ffffff",
                int size = 0);

// The right-click menu built from the table, in its order; the caller
// destroys it with DestroyMenu.
HMENU build_menu(const std::vector<MenuItem>& menu);

}  // namespace tray_icon
