#pragma once
// The program's notification-area icon, made and started at start-up.

#include <memory>

#include "tray_icon/tray.hpp"
#include "zenvel/view/ui.hpp"

namespace zenvel {

// The icon with the program's name as its first tooltip and its menu; no
// icon (null) when it cannot be made or started. A started icon hands its
// events to `on_command`, from its own thread.
std::unique_ptr<tray_icon::Tray> start_tray_icon(TrayFn on_command);

}  // namespace zenvel
