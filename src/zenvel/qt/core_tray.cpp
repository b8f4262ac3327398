#include "zenvel/qt/core_tray.hpp"

#include <exception>

#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

std::unique_ptr<tray_icon::Tray> core_tray(zenvel::TrayFn on_event) {
    try {
        std::vector<tray_icon::MenuItem> menu;
        for (const auto& item : zenvel::TRAY_MENU) menu.push_back({item.id, std::string(item.label)});
        auto tray = std::make_unique<tray_icon::Tray>(std::string(zenvel::APP_NAME), std::move(menu),
                                                      std::move(on_event));
        // An icon that did not start is stopped here with its window, so a
        // second copy finds no icon to wake and says the program is open.
        if (tray->start()) return tray;
    } catch (const std::exception&) {
    }
    return nullptr;
}

}  // namespace zenvel_qt
