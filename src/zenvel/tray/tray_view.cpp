#include "zenvel/tray/tray_view.hpp"

#include <exception>

#include "zenvel/app/zvapp.hpp"

namespace zenvel {

bool TrayView::start(TrayFn on_command) {
    try {
        std::vector<tray_icon::MenuItem> menu;
        for (const auto& entry : TRAY_MENU)
            menu.push_back({entry.command ? static_cast<int>(*entry.command) : 0, std::string(entry.label)});
        const auto on_event = [on_command = std::move(on_command)](const tray_icon::Event& event) {
            using Kind = tray_icon::Event::Kind;
            if (event.kind == Kind::quit)
                on_command(TrayCommand::quit);
            else if (event.kind != Kind::menu)
                on_command(TrayCommand::show_window);
            else if (const auto command = menu_command(event.item))
                on_command(*command);
        };
        auto tray = std::make_unique<tray_icon::Tray>(std::string(APP_NAME), std::move(menu), on_event);
        // An icon that did not start is stopped here with its window, so a
        // second copy finds no icon to wake and says the program is open.
        if (tray->start()) {
            tray_ = std::move(tray);
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

void TrayView::show(const IconView& icon) {
    if (tray_) tray_->set_icon(icon.text, icon.background, "#ffffff", icon.tooltip);
}

void TrayView::balloon(const std::string& title, const std::string& text) {
    if (tray_) tray_->balloon(title, text);
}

void TrayView::stop() {
    if (tray_) tray_->stop();
    tray_.reset();
}

}  // namespace zenvel
