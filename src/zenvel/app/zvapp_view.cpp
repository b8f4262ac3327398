// The records the window applies: its structure for the current share, its
// live state, and the parts redrawn on their own.
#include <algorithm>

#include "zenvel/view/fw_view.hpp"
#include "zenvel/view/desktop_words.hpp"
#include "zenvel/view/window_views.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

// Gathers one snapshot for both the structure and the live state. It holds plain pointers to the
// shares, so it must be used before a share is removed.
WindowFacts ZVApp::window_facts() const {
    WindowFacts f;
    for (const auto& s : shares_) f.shares.push_back(s.get());
    f.shown = &cur();
    f.built_tabs = tab_sids_;
    f.ips = ips();
    f.chosen = cur_ip();
    f.url = url(cur());
    f.transfers = live_transfers(cur());
    f.now = clock_();
    f.autostart = s_.autostart;
    f.close_to_tray = s_.close_to_tray;
    f.settings_file = settings_file_text();
    return f;
}

std::string ZVApp::settings_file_text() {
    return "設定檔：" + zv_core::path_utf8(zv_core::settings_path());
}

BodyView ZVApp::body_view() const {
    return make_body_view(window_facts());
}

RefreshView ZVApp::refresh_view() const {
    return make_refresh_view(window_facts(), fw_view(), summary_view());
}

TimerView ZVApp::timer_view() const {
    return make_timer_view(cur(), clock_());
}

FwView ZVApp::fw_view() const {
    FwFacts facts;
    facts.busy = firewall_.busy();
    // Null while a query runs, because FirewallPanel::query drops the old status first.
    facts.status = firewall_.status() ? &*firewall_.status() : nullptr;
    facts.wan = cur().wan();
    facts.port = cur().port();
    facts.wan_seen = cur().wan_seen;
    // Looks at all shares, whereas the port and kind above belong to the current one alone.
    facts.wan_share_running =
        std::any_of(shares_.begin(), shares_.end(), [](const auto& s) { return s->running() && s->wan(); });
    return make_fw_view(facts);
}

void ZVApp::build_body() {
    // The tab list must be filled before body_view runs, because window_facts copies it into the
    // record the view is made from.
    tab_sids_.clear();
    for (const auto& s : shares_) tab_sids_.push_back(s->sid);
    ui_.build(body_view());
}

// Structure first, then the live state that fills it.
void ZVApp::rebuild() {
    build_body();
    refresh_ui();
}

void ZVApp::refresh_ui() {
    RefreshView view = refresh_view();
    // Kept so that render_transfers can skip a redraw when nothing has changed since this refresh.
    shown_transfers_ = view.transfers;
    ui_.refresh(view);
    update_tray();
}

void ZVApp::render_timer() {
    ui_.show_timer(timer_view());
}

void ZVApp::render_fw() {
    ui_.show_fw(fw_view());
}

void ZVApp::toggle_option(Option option, bool value) {
    switch (option) {
    case Option::allow_delete:
        if (refuse_locked()) {
            // The change was refused, so the box is set back to the stored value.
            ui_.set_check(option, cur().allow_delete);
            return;
        }
        set_setting(cur(), &Share::allow_delete, &zv_core::Settings::allow_delete, value);
        // The stored setting and the server's own flag are separate; both must change for the
        // choice to hold now and later.
        cur().server.set_allow_delete(value);
        slog(cur(), std::string("手機刪除檔案：") + (value ? "允許（丟" + std::string(TRASH_NAME) + "）" : std::string("不允許")), LogTag::dim);
        break;
    // These two belong to the whole program, so a locked share doesn't block them.
    case Option::autostart:
    case Option::close_to_tray:
        (option == Option::autostart ? s_.autostart : s_.close_to_tray) = value;
        save();
        break;
    }
}

void ZVApp::zoomed(double zoom) {
    s_.zoom = zoom;
    save();
    rebuild();
}

}  // namespace zenvel
