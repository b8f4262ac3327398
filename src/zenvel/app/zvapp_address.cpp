// Address channels: the address lists, each share's chosen address, the
// share's URL, and the 5 s watch for addresses that changed.
#include <algorithm>

#include "zenvel/view/labels.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/address/share_address.hpp"

namespace zenvel {

void ZVApp::set_ip(Share& sh, const std::string& channel, const std::string& address) {
    sh.ip[channel] = address;
    // Only share 1 is written to the settings here; the others' addresses are stored by
    // remember_running_shares on quitting.
    if (!sh.main) return;
    // Share 1's choices are stored per channel: "ip" and "ip_ppp".
    (channel == "ppp" ? s_.ip_ppp : s_.ip) = address;
    save();
}

void ZVApp::load_ips(std::optional<std::string> channel) {
    const std::string ch = channel.value_or(cur().channel);
    addresses_.rescan(ch);
    keep_addresses(ch);
}

void ZVApp::keep_addresses(const std::string& channel) {
    const auto& list = addresses_.list(channel);
    for (auto& sh : shares_) {
        // Indexing gives a share without an entry for this channel an empty one, which then takes
        // the list's first address. An empty list clears the choice, so a share that held B takes
        // whatever comes first once addresses return, not necessarily B.
        const std::string kept = AddressBook::keep_or_first(list, sh->ip[channel]);
        // Skipping unchanged addresses spares share 1 a settings save on each pass.
        if (kept != sh->ip[channel]) set_ip(*sh, channel, kept);
    }
}

std::string ZVApp::sel_ip(const Share& sh) const {
    const auto it = sh.ip.find(sh.channel);
    return it == sh.ip.end() ? std::string() : it->second;
}

const std::vector<zv_core::IpRecord>& ZVApp::ips() const {
    return addresses_.list(cur().channel);
}

const zv_core::IpRecord* ZVApp::cur_ip() const {
    const std::string chosen = sel_ip(cur());
    // The returned pointer leads into the address book's stored list, so it must not be kept
    // across a rescan of that channel.
    for (const auto& r : ips())
        if (!chosen.empty() && r.ip == chosen) return &r;
    return nullptr;
}

std::string ZVApp::url(const Share& sh) const {
    const std::string address = sel_ip(sh);
    if (address.empty() || !sh.running()) return {};
    return zv_core::make_url(address, sh.server.port(), sh.token);
}

void ZVApp::set_channel(const std::string& channel) {
    if ((channel != "lan" && channel != "ppp") || channel == cur().channel) return;
    // A refusal still rebuilds, so that the controls are made afresh from the share's unchanged
    // channel.
    if (refuse_locked()) {
        rebuild();
        return;
    }
    set_setting(cur(), &Share::channel, &zv_core::Settings::channel, channel);
    // Must follow the channel change: without an argument, load_ips scans the current share's
    // channel.
    load_ips();
    rebuild();
    const std::string address = sel_ip(cur());
    if (channel == "ppp")
        slog(cur(), "改用寬頻（PPPoE）外網通道：" + (address.empty() ? std::string("寬頻沒有撥上") : address), LogTag::warn);
    else
        slog(cur(), "改用區網通道（同一個 Wi-Fi）：" + (address.empty() ? std::string("找不到區網 IP") : address), LogTag::dim);
}

void ZVApp::pick_ip(const std::string& label) {
    if (refuse_locked()) {
        rebuild();
        return;
    }
    // A label that matches no record of the current list changes nothing; only the refresh below
    // runs.
    for (const auto& r : ips())
        if (ip_label(r) == label) {
            set_ip(cur(), cur().channel, r.ip);
            slog(cur(), "改用 IP " + r.ip + "，請手機重新掃描。", LogTag::dim);
            break;
        }
    refresh_ui();
}

void ZVApp::reload_ips() {
    const std::string before = sel_ip(cur());
    load_ips();
    rebuild();
    const std::string after = sel_ip(cur());
    // Going from no address to A is no change, as there was no earlier address to replace; going
    // from A to B, or from A to none, is.
    const bool changed = !before.empty() && before != after;
    slog(cur(),
          "找到 " + std::to_string(ips().size()) + " 個" + (cur().wan() ? "寬頻" : "區網") + " IP" +
              (changed ? "，IP 變了，請手機重新掃描。" : "。"),
          LogTag::dim);
}

bool ZVApp::watch_ips() {
    // Each channel is listed once, however many shares use it. With the current share on lan and
    // two running ones on ppp, the list is lan, ppp.
    std::vector<std::string> channels{cur().channel};
    for (const auto& sh : shares_)
        if (sh->running() && std::find(channels.begin(), channels.end(), sh->channel) == channels.end())
            channels.push_back(sh->channel);

    bool changed = false;
    for (const std::string& ch : channels) {
        std::vector<std::pair<Share*, std::string>> before;
        // The old addresses must be copied before keep_addresses overwrites them, or the
        // comparison below would find no difference.
        for (auto& sh : shares_) before.emplace_back(sh.get(), sh->ip[ch]);
        if (!addresses_.rescan_if_changed(ch)) continue;
        keep_addresses(ch);
        changed = true;
        for (auto& [sh, old_ip] : before) {
            // keep_addresses updates every share on this channel's list, but only a share now
            // using the channel, and either running or shown in the window, gets a line.
            if (sh->channel != ch || !(sh->running() || sh == &cur())) continue;
            const std::string now_ip = sh->ip[ch];
            // The list can change while a share's address stays: A, B becoming A, B, C leaves a
            // share on A alone.
            if (old_ip == now_ip) continue;
            std::string change;
            if (!old_ip.empty() && !now_ip.empty()) {
                change = "IP 換了：" + old_ip + " → " + now_ip + "，手機請重新掃描 QR Code。";
                slog(*sh, "⚠ " + change, LogTag::warn);
            } else if (!now_ip.empty()) {
                slog(*sh, "找到 IP：" + now_ip + "，可以掃描了。", LogTag::ok);
            } else {
                change = std::string(ch == "ppp" ? "寬頻連線" : "區網 IP") + "不見了（" + old_ip + "），手機暫時連不進來。";
                slog(*sh, "⚠ " + change, LogTag::warn);
            }
            // Whoever left the program in the tray would otherwise not know
            // why the phones lost it.
            if (!change.empty() && sh->running() && tray_ && hidden())
                ui_.balloon("Zenvel：網址變了", (shares_.size() > 1 ? sh->name() + " " : std::string()) + change);
        }
    }
    // One rebuild after the loop covers all channels that changed.
    if (changed) rebuild();
    return changed;
}

}  // namespace zenvel
