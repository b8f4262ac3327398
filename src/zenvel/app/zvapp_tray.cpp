// The notification-area icon: its events, the close button that hides the
// window while sharing goes on, and the icon's summary of all shares.
#include "zenvel/app/zvapp.hpp"
#include "zenvel/view/window_views.hpp"

namespace zenvel {

bool ZVApp::hidden() {
    return ui_.hidden();
}

void ZVApp::show() {
    ui_.show();
}

void ZVApp::on_tray(TrayCommand command) {
    switch (command) {
    case TrayCommand::show_window:
        show();
        break;
    case TrayCommand::open_pool:
        open_pool();
        break;
    case TrayCommand::toggle_sharing: {
        // Stops every share, but starts only the one the window shows.
        std::string message;
        bool any_running = false;
        for (const auto& sh : shares_) any_running = any_running || sh->running();
        if (any_running) {
            stop_all();
            message = "已停止全部分享，手機連不進來。";
        } else {
            message = start_server() ? "分享中，手機可以連進來。" : "沒有開始分享。";
        }
        if (tray_ && hidden()) ui_.balloon("Zenvel", message);
        break;
    }
    case TrayCommand::quit:
        quit();
        break;
    }
}

void ZVApp::on_close() {
    if (!tray_ || !s_.close_to_tray) {
        quit();
        return;
    }
    ui_.withdraw();
    if (!told_tray_) {
        told_tray_ = true;
        ui_.balloon("Zenvel還在右下角", "分享照常進行。點右下角圖示打開；右鍵 →「結束」才會真的關掉。");
    }
}

IconView ZVApp::icon_view() const {
    std::vector<IconShare> running;
    for (const auto& sh : shares_)
        if (sh->running())
            running.push_back({sh->name(), sel_ip(*sh), !url(*sh).empty(),
                               sh->locked() ? sh->expire_at : std::nullopt});
    return make_icon_view(running, shares_.size() > 1, clock_());
}

void ZVApp::update_tray() {
    if (!tray_) return;
    try {
        ui_.set_icon(icon_view());
    } catch (const std::exception&) {
        // The window's refresh never fails because of the icon.
    }
}

}  // namespace zenvel
