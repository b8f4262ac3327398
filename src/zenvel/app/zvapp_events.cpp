// What phones do, as reported by the servers: devices, the outside visitor,
// activity-log lines, the texts phones send and the balloons.
#include "zenvel/view/labels.hpp"
#include "zenvel/view/desktop_words.hpp"
#include "zenvel/view/text_lines.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/address/netif.hpp"
#include "zv_core/pool/pool.hpp"

namespace zenvel {

namespace {

// The double holds byte counts exactly up to 2^53; larger ones are rounded before formatting.
std::string size_text(std::uint64_t size) {
    return zv_core::fmt_size(static_cast<double>(size));
}

}  // namespace

void ZVApp::slog(const Share& sh, const std::string& text, LogTag tag) {
    // The number of shares is read when the line is written, so lines logged while there was one
    // share stay without a name.
    ui_.log(shares_.size() > 1 ? "[" + sh.name() + "] " + text : text, tag);
}

void ZVApp::on_event(Share& sh, const zv_core::ServerEvent& event) {
    // The visitor receives the concrete event type, which selects one of the overloads below. Each
    // alternative of the variant needs its own overload: one without would convert back to
    // ServerEvent and call this function again without end.
    std::visit([&](const auto& e) { on_event(sh, e); }, event);
}

void ZVApp::on_event(Share& sh, const zv_core::VisitEvent& e) {
    const std::string named = device_name(e.ua);
    bool known = false;
    for (auto& [address, stored] : sh.devices)
        if (address == e.ip) {
            // Devices are told apart by address alone, so another browser at a known address
            // replaces the stored name and logs no second arrival.
            stored = named;
            known = true;
        }
    if (!known) {
        sh.devices.emplace_back(e.ip, named);
        slog(sh, "📱 " + named + " 連進來了（" + e.ip + "）", LogTag::ok);
    }
    // Holds the latest visitor from outside; an empty, local network or loopback address leaves
    // the earlier value in place.
    if (!e.ip.empty() && !zv_core::is_lan_ip(e.ip) && !e.ip.starts_with("127.")) sh.wan_seen = e.ip;
    refresh_ui();
}

void ZVApp::on_event(Share& sh, const zv_core::UploadEvent& e) {
    slog(sh,
          "⬆ " + sh.device_of(e.ip) + " 上傳了「" + e.name + "」（" + size_text(e.size) + "）" +
              (e.renamed ? "\u3000同名，已改名存放" : ""),
          LogTag::ok);
    // The summary shown belongs to the current share's pool, so an upload to another share leaves
    // it as it is.
    if (&sh == &cur()) refresh_summary();
    // The balloon is kept for a hidden window, where the log line just written would go unseen.
    if (tray_ && hidden())
        ui_.balloon("手機傳來檔案", e.name + "（" + size_text(e.size) + "）" +
                                        (shares_.size() > 1 ? "\u3000→ " + sh.name() : std::string()) +
                                        "\n點" + std::string(TRAY_PLACE) + "圖示右鍵可打開分享池資料夾。");
}

void ZVApp::on_event(Share& sh, const zv_core::DownloadEvent& e) {
    slog(sh, "⬇ " + sh.device_of(e.ip) + " 下載了「" + e.name + "」（" + size_text(e.size) + "）", LogTag::dim);
}

void ZVApp::on_event(Share& sh, const zv_core::DeleteEvent& e) {
    slog(sh, "🗑 " + sh.device_of(e.ip) + " 刪除了「" + e.name + "」（在" + std::string(TRASH_NAME) + "）", LogTag::warn);
    if (&sh == &cur()) refresh_summary();
}

void ZVApp::on_event(Share& sh, const zv_core::ErrorEvent& e) {
    slog(sh, "⚠ " + e.msg + "（" + e.ip + "）", LogTag::warn);
}

void ZVApp::on_event(Share& sh, const zv_core::LockoutEvent& e) {
    // The flag changes only the wording: the lockout names either requests coming from other sites
    // or the address's connections as held off.
    const std::string what = e.foreign ? "從別的網站來的請求" : "連線";
    const std::string text =
        e.ip + " 打錯通行碼太多次，" + std::to_string(e.seconds) + " 秒內擋下它的" + what + "。";
    slog(sh, "⛔ " + text, LogTag::err);
    if (tray_ && hidden())
        ui_.balloon("Zenvel：擋下一個位址", (shares_.size() > 1 ? sh.name() + " " : std::string()) + text);
}

void ZVApp::on_event(Share& sh, const zv_core::TextEvent& e) {
    const std::string device = sh.device_of(e.ip);
    // A text that was still in the queue when its share stopped is only
    // logged: a stopped share shows none.
    if (sh.running()) sh.latest_text = ReceivedText{device, e.text};
    // Logged whether or not the share still runs, so a late text leaves a trace even though
    // latest_text was not set.
    slog(sh, text_log_line(device, e.text), LogTag::ok);
    if (&sh == &cur()) refresh_ui();
    if (tray_ && hidden())
        ui_.balloon("Zenvel", (shares_.size() > 1 ? sh.name() + " " : std::string()) + text_balloon(device, e.text));
}

}  // namespace zenvel
