// What phones do, as reported by the servers: devices, the outside visitor,
// activity-log lines and the upload balloon.
#include "zenvel/view/labels.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/address/netif.hpp"
#include "zv_core/pool/pool.hpp"

namespace zenvel {

namespace {

std::string text_field(const zv_core::EventInfo& info, const char* key) {
    const auto it = info.find(key);
    return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string size_field(const zv_core::EventInfo& info) {
    const auto it = info.find("size");
    return zv_core::fmt_size(it != info.end() && it->is_number() ? std::optional<double>(it->get<double>())
                                                                  : std::nullopt);
}

}  // namespace

void ZVApp::_slog(const Share& sh, const std::string& text, const std::string& tag) {
    ui_.log(shares_.size() > 1 ? "[" + sh.name() + "] " + text : text, tag);
}

void ZVApp::_on_event(Share& sh, const std::string& kind, const zv_core::EventInfo& info) {
    const std::string ip = text_field(info, "ip");
    std::string device = "手機";
    for (const auto& [address, name] : sh.devices)
        if (address == ip) device = name;
    const std::string name = text_field(info, "name");

    if (kind == "visit") {
        const std::string named = device_name(text_field(info, "ua"));
        bool known = false;
        for (auto& [address, stored] : sh.devices)
            if (address == ip) {
                stored = named;
                known = true;
            }
        if (!known) {
            sh.devices.emplace_back(ip, named);
            _slog(sh, "📱 " + named + " 連進來了（" + ip + "）", "ok");
        }
        if (!ip.empty() && !zv_core::is_lan_ip(ip) && !ip.starts_with("127.")) sh.wan_seen = ip;
        refresh_ui();
    } else if (kind == "up") {
        const auto renamed = info.find("renamed");
        const bool was_renamed = renamed != info.end() && renamed->is_boolean() && renamed->get<bool>();
        _slog(sh,
              "⬆ " + device + " 上傳了「" + name + "」（" + size_field(info) + "）" +
                  (was_renamed ? "\u3000同名，已改名存放" : ""),
              "ok");
        if (&sh == cur_) refresh_summary();
        if (tray_ && hidden())
            ui_.balloon("手機傳來檔案", name + "（" + size_field(info) + "）" +
                                            (shares_.size() > 1 ? "\u3000→ " + sh.name() : std::string()) +
                                            "\n點右下角圖示右鍵可打開分享池資料夾。");
    } else if (kind == "down") {
        _slog(sh, "⬇ " + device + " 下載了「" + name + "」（" + size_field(info) + "）", "dim");
    } else if (kind == "del") {
        _slog(sh, "🗑 " + device + " 刪除了「" + name + "」（在資源回收筒）", "warn");
        if (&sh == cur_) refresh_summary();
    } else if (kind == "err") {
        _slog(sh, "⚠ " + text_field(info, "msg") + "（" + ip + "）", "warn");
    }
}

}  // namespace zenvel
