/*
 * Computes the records that the window and the icon draw, from facts handed in and without
 * touching a control. make_body_view gives the structure and make_refresh_view the live state;
 * both dereference `shown`, so it must be set. Tab text and the timer come from the same helpers
 * in both, so a rebuild and a refresh word them alike. The icon's record is separate and sums up
 * the running shares it is given.
 */
#include "zenvel/view/window_views.hpp"

#include <algorithm>
#include <utility>

#include "zenvel/view/clock_text.hpp"
#include "zenvel/view/desktop_words.hpp"
#include "zenvel/view/labels.hpp"
#include "zenvel/view/qr_view.hpp"
#include "zenvel/view/text_lines.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

namespace {

constexpr std::size_t kTooltipChars = 120;

// The hint under the address: what a user should know about the address
// the QR code carries.
HintView hint_for(const Share& sh, const zv_core::IpRecord* chosen, std::size_t addresses) {
    if (sh.wan()) {
        // Tested before the general WAN warning, which says that anyone with the address can
        // connect; that does not hold for an address internal to the provider.
        if (chosen && chosen->cgnat.value_or(false))
            return {"⚠業者給這條寬頻的是內部 IP（" + chosen->ip + "），外面的手機連不進來。請改用區網通道，或向業者申請實體 IP。",
                    "WARN"};
        if (chosen)
            return {"⚠外網通道：知道網址的人在哪裡都連得到，傳輸沒加密，用完請停止分享。重撥換 IP 時 QR Code 會自動換新。",
                    "WARN"};
        return {};
    }
    // A virtual adapter outranks the choice of addresses: with three IPs and a virtual one chosen,
    // this warning shows and the general tip does not.
    if (chosen && chosen->virtual_)
        return {"⚠這個IP 是虛擬網卡（VPN／虛擬機）的，手機通常連不到；請改選實體網路卡的 IP。", "WARN"};
    if (addresses > 1) return {"有好幾個 IP：手機掃了打不開時，換一個 IP 試試（要選和手機同一個網段的）。", "TEXT_FAINT"};
    return {};
}

}  // namespace

std::string tab_text(const Share& sh) {
    return sh.name() + (sh.locked() ? " 🔒" : "") + (sh.running() ? "" : "（停）");
}

TimerView make_timer_view(const Share& sh, double now) {
    // expire_at is dereferenced here, so locked() may hold only while it has a value.
    if (sh.locked())
        return {"🔒 已鎖定：" + fmt_until(*sh.expire_at, now) + " 自動停止（還剩 " + fmt_left(*sh.expire_at - now) +
                    "）\n設定都不能改；要提早結束請按「停止分享」",
                "WARN", true};
    return {sh.running() ? "設了就鎖定" : "分享中才能設", "TEXT_FAINT", false};
}

BodyView make_body_view(const WindowFacts& f) {
    const Share& sh = *f.shown;
    const bool locked = sh.locked();
    BodyView b;
    for (const Share* s : f.shares) b.tabs.push_back({s->sid, tab_text(*s), s == f.shown});
    b.new_share_enabled = f.shares.size() < MAX_SHARES;
    b.settings_file = f.settings_file;
    b.heading = f.shares.size() == 1 ? std::string("分享狀態") : "「" + sh.name() + "」的狀態";
    b.close_share_button = !sh.main;
    b.locked = locked;
    // While locked the choices stay empty, matching build_body, which then makes neither the list
    // nor its button.
    if (!locked) {
        for (const auto& choice : TIMER_CHOICES) b.timer_choices.emplace_back(choice.label);
        b.timer_choice = TIMER_DEFAULT;
    }
    b.timer_enabled = sh.running();
    b.timer = make_timer_view(sh, f.now);
    b.channel = sh.channel;
    b.channel_enabled = !locked;
    for (const auto& r : f.ips) b.ip_entries.push_back(ip_label(r));
    // Keeps the list from being empty, which the front() below relies on.
    if (b.ip_entries.empty()) b.ip_entries.push_back(sh.wan() ? "（寬頻沒有撥上）" : "（找不到區網 IP）");
    // Built by the same ip_label call as the entries, so the text equals one of them as long as
    // `chosen` comes from `ips`.
    b.ip_selected = f.chosen ? ip_label(*f.chosen) : b.ip_entries.front();
    b.ip_enabled = !locked;
    b.steps = std::string(sh.wan() ? "① 手機用行動網路（4G／5G）或任何 Wi-Fi 都可以"
                                   : "① 手機連上和電腦同一個網路（同一台分享器的 Wi-Fi）") +
              "\n② 打開手機相機掃這個 QR Code\n③ 點跳出來的網址，就能上傳／下載";
    b.new_url_enabled = !locked;
    b.pool_buttons_enabled = !locked;
    b.delete_enabled = !locked;
    b.allow_delete = sh.allow_delete;
    b.autostart = f.autostart;
    b.close_to_tray = f.close_to_tray;
    b.pool_path = sh.pool;
    return b;
}

RefreshView make_refresh_view(const WindowFacts& f, FwView fw, SummaryView summary) {
    const Share& sh = *f.shown;
    const bool running = sh.running();
    RefreshView v;
    // A share without a tab in the current build is passed over, since there is no control to
    // update; its tab appears with the next rebuild.
    for (const Share* s : f.shares)
        if (std::find(f.built_tabs.begin(), f.built_tabs.end(), s->sid) != f.built_tabs.end())
            v.tabs.push_back({s->sid, tab_text(*s), s == f.shown});

    v.dot = running ? "up" : "down";
    v.state = running ? "分享中（連接埠 " + std::to_string(sh.server.port()) + "）" : "已停止，手機連不進來";
    v.state_colour = running ? "TEXT" : "ERR";
    v.run_text = running ? "停止分享" : "開始分享";

    // Phones are listed whether or not the share runs. With none, a running share says so and a
    // stopped one leaves the text empty.
    if (!sh.devices.empty()) {
        v.devices = "這次連過的手機：";
        for (std::size_t i = 0; i < sh.devices.size(); ++i)
            v.devices += (i ? "、" : "") + sh.devices[i].second + "（" + sh.devices[i].first + "）";
    } else if (running) {
        v.devices = "還沒有手機連進來";
    }

    v.timer_enabled = running;
    v.timer = make_timer_view(sh, f.now);

    v.url = f.url;
    // An empty url is explained by its cause, in this order: addresses exist, so the share is
    // stopped; or there are none, so the user must dial (WAN) or connect a cable or Wi-Fi (LAN).
    if (!v.url.empty()) {
        v.qr = qr_view(v.url);
        v.copy_enabled = true;
    } else if (!f.ips.empty()) {
        v.qr.text = "分享已停止\n\n按「開始分享」";
    } else if (sh.wan()) {
        v.qr.text = "寬頻（PPPoE）沒有撥上\n\n請先撥號連線" + std::string(DIAL_HOW) + "，\n連上後會自動出現 QR Code";
    } else {
        v.qr.text = "找不到這台電腦的區網 IP\n\n請先接上網路線或連上 Wi-Fi，\n再按「重新偵測」";
    }

    v.hint = hint_for(sh, f.chosen, f.ips.size());
    v.transfers = make_transfers_view(f.transfers, f.now);
    if (sh.latest_text) v.text_line = text_window_line(sh.latest_text->device, sh.latest_text->text);
    v.fw = std::move(fw);
    v.pool_path = sh.pool;
    v.summary = std::move(summary);
    return v;
}

TransfersView make_transfers_view(const std::vector<LiveTransfer>& transfers, double now) {
    TransfersView v;
    for (const LiveTransfer& t : transfers) v.lines.push_back(transfer_line(t, now));
    return v;
}

IconView make_icon_view(const std::vector<IconShare>& running, double now) {
    if (running.empty()) return {"--", "#6f6c65", "Zenvel：已停止分享"};
    bool all_reachable = true;
    std::string parts;
    std::string moving;
    for (const IconShare& sh : running) {
        // One share without a reachable address is enough to turn the whole icon into the "!"
        // warning.
        all_reachable = all_reachable && sh.reachable;
        std::string part = sh.name + " ";
        part += sh.address.empty() ? std::string("沒有 IP") : sh.address + ":" + std::to_string(sh.port);
        if (sh.locked_until) part += " 到" + fmt_until(*sh.locked_until, now);
        parts += (parts.empty() ? "" : "；") + part;
        for (const auto& t : sh.transfers) {
            moving += std::string("\n") + (t.upload ? "⬆「" : "⬇「") + t.name + "」";
            if (const std::string percent = percent_text(t); !percent.empty()) moving += " " + percent;
        }
    }
    // What is moving comes first: a long list of shares is cut at the end.
    std::u32string tooltip =
        zv_core::utf8_decode("Zenvel：分享中" + (moving.empty() ? "\u3000" : moving + "\n") + parts);
    // Cut in code points, not bytes, so no character is split. The test matters: resize on a
    // shorter string would pad it with null characters.
    if (tooltip.size() > kTooltipChars) tooltip.resize(kTooltipChars);
    // One reachable share shows "QR" and three show "3"; if one of the three is unreachable it is
    // "!" in the warning colour.
    return {all_reachable ? (running.size() == 1 ? "QR" : std::to_string(running.size())) : "!",
            all_reachable ? "#3d9a50" : "#c08a2a", zv_core::utf8_encode(tooltip)};
}

}  // namespace zenvel
