// The records the window applies: its structure for the current share, its
// live state, and the parts redrawn on their own.
#include <algorithm>

#include "zenvel/view/fw_view.hpp"
#include "zenvel/view/labels.hpp"
#include "zenvel/view/qr_view.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

std::string ZVApp::tab_text(const Share& sh) const {
    return sh.name() + (sh.locked() ? " 🔒" : "") + (sh.running() ? "" : "（停）");
}

BodyView ZVApp::body_view() const {
    const Share& sh = cur();
    const bool locked = sh.locked();
    BodyView b;
    for (const auto& s : shares_) b.tabs.push_back({s->sid, tab_text(*s), s.get() == &cur()});
    b.new_share_enabled = shares_.size() < MAX_SHARES;
    b.settings_file = "設定檔：" + zv_core::path_utf8(zv_core::settings_path());
    b.heading = shares_.size() == 1 ? std::string("分享狀態") : "「" + sh.name() + "」的狀態";
    b.close_share_button = !sh.main;
    b.locked = locked;
    if (!locked) {
        for (const auto& choice : TIMER_CHOICES) b.timer_choices.emplace_back(choice.label);
        b.timer_choice = TIMER_DEFAULT;
    }
    b.timer_enabled = sh.running();
    b.timer = timer_view();
    b.channel = sh.channel;
    b.channel_enabled = !locked;
    for (const auto& r : ips()) b.ip_entries.push_back(ip_label(r));
    if (b.ip_entries.empty()) b.ip_entries.push_back(sh.wan() ? "（寬頻沒有撥上）" : "（找不到區網 IP）");
    const zv_core::IpRecord* chosen = cur_ip();
    b.ip_selected = chosen ? ip_label(*chosen) : b.ip_entries.front();
    b.ip_enabled = !locked;
    b.steps = std::string(sh.wan() ? "① 手機用行動網路（4G／5G）或任何 Wi-Fi 都可以"
                                   : "① 手機連上和電腦同一個網路（同一台分享器的 Wi-Fi）") +
              "\n② 打開手機相機掃這個 QR Code\n③ 點跳出來的網址，就能上傳／下載";
    b.new_url_enabled = !locked;
    b.pool_buttons_enabled = !locked;
    b.delete_enabled = !locked;
    b.allow_delete = sh.allow_delete;
    b.autostart = s_.autostart;
    b.close_to_tray = s_.close_to_tray;
    b.pool_path = sh.pool;
    return b;
}

TimerView ZVApp::timer_view() const {
    const Share& sh = cur();
    if (sh.locked()) {
        const double now = clock_();
        return {"🔒 已鎖定：" + fmt_until(*sh.expire_at, now) + " 自動停止（還剩 " + fmt_left(*sh.expire_at - now) +
                    "）\n設定都不能改；要提早結束請按「停止分享」",
                "WARN", true};
    }
    return {sh.running() ? "設了就鎖定" : "分享中才能設", "TEXT_FAINT", false};
}

FwView ZVApp::fw_view() const {
    FwFacts facts;
    facts.busy = firewall_.busy();
    facts.status = firewall_.status() ? &*firewall_.status() : nullptr;
    facts.wan = cur().wan();
    facts.port = cur().port();
    facts.wan_seen = cur().wan_seen;
    facts.wan_share_running =
        std::any_of(shares_.begin(), shares_.end(), [](const auto& s) { return s->running() && s->wan(); });
    return make_fw_view(facts);
}

RefreshView ZVApp::refresh_view() const {
    const Share& sh = cur();
    const bool running = sh.running();
    const zv_core::IpRecord* chosen = cur_ip();
    RefreshView v;
    for (const auto& s : shares_)
        if (std::find(tab_sids_.begin(), tab_sids_.end(), s->sid) != tab_sids_.end())
            v.tabs.push_back({s->sid, tab_text(*s), s.get() == &cur()});

    v.dot = running ? "up" : "down";
    v.state = running ? "分享中（連接埠 " + std::to_string(sh.server.port()) + "）" : "已停止，手機連不進來";
    v.state_colour = running ? "TEXT" : "ERR";
    v.run_text = running ? "停止分享" : "開始分享";

    if (!sh.devices.empty()) {
        v.devices = "這次連過的手機：";
        for (std::size_t i = 0; i < sh.devices.size(); ++i)
            v.devices += (i ? "、" : "") + sh.devices[i].second + "（" + sh.devices[i].first + "）";
    } else if (running) {
        v.devices = "還沒有手機連進來";
    }

    v.timer_enabled = running;
    v.timer = timer_view();

    v.url = url(sh);
    if (!v.url.empty()) {
        v.qr = qr_view(v.url);
        v.copy_enabled = true;
    } else if (!ips().empty()) {
        v.qr.text = "分享已停止\n\n按「開始分享」";
    } else if (sh.wan()) {
        v.qr.text = "寬頻（PPPoE）沒有撥上\n\n請先撥號連線（例如用「寬頻撥號管理」），\n連上後會自動出現 QR Code";
    } else {
        v.qr.text = "找不到這台電腦的區網 IP\n\n請先接上網路線或連上 Wi-Fi，\n再按「重新偵測」";
    }

    if (sh.wan()) {
        if (chosen && chosen->cgnat.value_or(false))
            v.hint = {"⚠業者給這條寬頻的是內部 IP（" + chosen->ip + "），外面的手機連不進來。請改用區網通道，或向業者申請實體 IP。",
                      "WARN"};
        else if (chosen)
            v.hint = {"⚠外網通道：知道網址的人在哪裡都連得到，傳輸沒加密，用完請停止分享。重撥換 IP 時 QR Code 會自動換新。",
                      "WARN"};
    } else if (chosen && chosen->virtual_) {
        v.hint = {"⚠這個IP 是虛擬網卡（VPN／虛擬機）的，手機通常連不到；請改選實體網路卡的 IP。", "WARN"};
    } else if (ips().size() > 1) {
        v.hint = {"有好幾個 IP：手機掃了打不開時，換一個 IP 試試（要選和手機同一個網段的）。", "TEXT_FAINT"};
    }

    v.fw = fw_view();
    v.pool_path = sh.pool;
    v.summary = summary_view();
    return v;
}

void ZVApp::build_body() {
    tab_sids_.clear();
    for (const auto& s : shares_) tab_sids_.push_back(s->sid);
    ui_.build(body_view());
}

void ZVApp::rebuild() {
    build_body();
    refresh_ui();
}

void ZVApp::refresh_ui() {
    ui_.refresh(refresh_view());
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
            ui_.set_check(option, cur().allow_delete);
            return;
        }
        set_setting(cur(), &Share::allow_delete, &zv_core::Settings::allow_delete, value);
        cur().server.set_allow_delete(value);
        slog(cur(), std::string("手機刪除檔案：") + (value ? "允許（丟資源回收筒）" : "不允許"), LogTag::dim);
        break;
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
