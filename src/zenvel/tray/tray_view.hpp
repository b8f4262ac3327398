#pragma once
// The program's notification-area icon as both shells show it: made and
// started with the controller's menu, then redrawn, ballooned and stopped
// on the controller's word. Without a notification area there is no icon,
// and the calls after start change nothing.

#include <memory>
#include <string>

#include "tray_icon/tray.hpp"
#include "zenvel/view/ui.hpp"
#include "zenvel/view/view.hpp"

namespace zenvel {

class TrayView {
public:
    // The icon with the program's name as its first tooltip and its menu;
    // false when it cannot be made or started. A started icon hands its
    // commands to `on_command`, from its own thread.
    bool start(TrayFn on_command);
    void show(const IconView& icon);
    void balloon(const std::string& title, const std::string& text);
    // Waits a short while for the icon's thread to end.
    void stop();

private:
    std::unique_ptr<tray_icon::Tray> tray_;
};

}  // namespace zenvel
