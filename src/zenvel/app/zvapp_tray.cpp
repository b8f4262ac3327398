// The notification-area icon: its events, the close button that hides the
// window while sharing goes on, and the icon's summary of all shares.
#include <algorithm>

#include "zenvel/app/zvapp.hpp"
#include "zenvel/view/about.hpp"
#include "zenvel/view/desktop_words.hpp"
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
    case TrayCommand::toggle_sharing:
        toggle_all();
        break;
    case TrayCommand::about:
        modal([&] { return ui_.inform("關於 Zenvel", about_text(settings_file_text())); });
        break;
    case TrayCommand::quit:
        request_quit();
        break;
    }
}

// One running share is enough to make this a stop of all; only when none runs does it start shares
// again.
void ZVApp::toggle_all() {
    std::vector<Share*> running;
    std::vector<zv_core::TransferInfo> moving;
    for (const auto& sh : shares_)
        if (sh->running()) {
            running.push_back(sh.get());
            for (auto& t : sh->server.transfers()) moving.push_back(std::move(t));
        }
    std::string message;
    if (!running.empty()) {
        const std::string question = cut_question(moving);
        if (!question.empty() && !modal([&] { return ui_.ask_yes_no("停止全部分享", question); })) return;
        // Replaced only after the user agreed, so a refused stop keeps the earlier list. Serials
        // are kept instead of pointers, so a share closed in the meantime is simply not found
        // later.
        tray_stopped_.clear();
        for (const Share* sh : running) tray_stopped_.push_back(sh->serial);
        stop_all();
        message = "已停止全部分享，手機連不進來。";
    } else {
        message = start_tray_stopped();
    }
    if (tray_ && hidden()) ui_.balloon("Zenvel", message);
}

// Starts the shares that toggle_all stopped last and returns the balloon's words. Shares that fail
// to start are left out of the names; if none starts, the text says so.
std::string ZVApp::start_tray_stopped() {
    std::vector<Share*> wanted;
    for (const auto& sh : shares_)
        if (std::find(tray_stopped_.begin(), tray_stopped_.end(), sh->serial) != tray_stopped_.end())
            wanted.push_back(sh.get());
    // The list serves once: a share that fails to start now is not tried again from it.
    tray_stopped_.clear();
    // Their stop gave them new pass codes: phones must scan again.
    const bool renewed = !wanted.empty();
    // With nothing remembered the current share is started. `renewed` was settled before this
    // line, so that case gets the wording without a rescan.
    if (wanted.empty()) wanted.push_back(&cur());
    std::string started;
    for (Share* sh : wanted)
        if (start_share(*sh)) started += (started.empty() ? "" : "、") + sh->name();
    if (started.empty()) return "沒有開始分享。";
    const std::string who = shares_.size() > 1 ? started + "：" : std::string();
    return who + (renewed ? "分享中，網址換新了，手機要重新掃 QR Code。" : "分享中，手機可以連進來。");
}

// Closing quits when there is no tray icon or the option is off. Otherwise the window is only
// withdrawn, the servers are left alone, and told_tray_ keeps the notice from being repeated.
void ZVApp::on_close() {
    if (!tray_ || !s_.close_to_tray) {
        request_quit();
        return;
    }
    ui_.withdraw();
    if (!told_tray_) {
        told_tray_ = true;
        const std::string place(TRAY_PLACE);
        ui_.balloon("Zenvel還在" + place, "分享照常進行。點" + place + "圖示打開；右鍵 →「結束」才會真的關掉。");
    }
}

IconView ZVApp::icon_view() const {
    std::vector<IconShare> running;
    // Stopped shares are left out, and a deadline is passed on only while the share is locked.
    for (const auto& sh : shares_)
        if (sh->running())
            running.push_back({sh->name(), sel_ip(*sh), sh->port(), !url(*sh).empty(),
                               sh->locked() ? sh->expire_at : std::nullopt, sh->server.transfers()});
    return make_icon_view(running, clock_());
}

void ZVApp::update_tray() {
    if (!tray_) return;
    try {
        IconView icon = icon_view();
        if (icon == shown_icon_) return;
        ui_.set_icon(icon);
        // Remembered only after set_icon returned, so an icon that failed to apply is tried again
        // at the next update.
        shown_icon_ = std::move(icon);
    } catch (const std::exception&) {
        // The window's refresh never fails because of the icon.
    }
}

}  // namespace zenvel
