// The firewall panel: status queries and changes as background jobs, and the
// ports a change must cover.
#include <algorithm>

#include "zenvel/app/zvapp.hpp"

namespace zenvel {

namespace {

bool all_digits(const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

FwMsg failed_query(std::string why) {
    zv_core::FwStatus status;
    status.error = std::move(why);
    return {status};
}

// A change job reports exactly once whatever happens inside, so the busy
// state always ends.
FwSetMsg guarded(const std::function<zv_core::FwResult()>& change) {
    try {
        const zv_core::FwResult r = change();
        return {r.ok, r.message};
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return {false, "防火牆設定失敗"};
    }
}

}  // namespace

void ZVApp::check_fw() {
    fw_.reset();
    _bg([ops = ops_]() -> Message {
        // A query that fails in any way still answers, with its reason, so
        // the row offers the button instead of waiting for ever.
        try {
            return FwMsg{ops->fw_status()};
        } catch (const std::exception& e) {
            return failed_query(e.what());
        } catch (...) {
            return failed_query("查詢失敗");
        }
    });
    _render_fw();
}

std::vector<int> ZVApp::_fw_ports(int port, bool wan) const {
    std::vector<int> ports{port};
    for (const auto& sh : shares_)
        if (sh->running() && sh->wan() == wan) ports.push_back(sh->server.port());
    // A LAN opening replaces the whole group: keep what is open already.
    if (!wan && fw_ && fw_->error.empty())
        for (const auto& p : fw_->ports)
            if (all_digits(p)) ports.push_back(std::stoi(p));
    return zv_core::distinct_ports(std::move(ports));
}

void ZVApp::open_fw(bool confirm) {
    if (fw_busy_) return;
    const int port = cur_->port();
    const bool wan = cur_->wan();
    if (wan && confirm &&
        !_modal([&] { return ui_.ask_yes_no("開放外網", "要在防火牆開放 TCP " + std::to_string(port) +
                                        " 給外網嗎？\n\n開放後，知道網址（含通行碼）的人在任何地方都連得到分享池。傳輸沒有加密，請不要傳機密檔案；用完記得「停止分享」，不再用外網時可以按「關閉外網開放」。"); }))
        return;
    const std::vector<int> ports = _fw_ports(port, wan);
    fw_busy_ = true;
    _render_fw();
    std::string listed;
    for (const int p : ports) listed += (listed.empty() ? "" : "、") + std::to_string(p);
    ui_.log("▶ 在防火牆開放 TCP " + listed + "（" + (wan ? "寬頻外網" : "只限同網段") + "）…請在 UAC 視窗按「是」", LogTag::cmd);
    _bg([ops = ops_, port, wan, ports]() -> Message { return guarded([&] { return ops->fw_open(port, wan, ports); }); });
}

void ZVApp::close_wan() {
    if (fw_busy_) return;
    fw_busy_ = true;
    _render_fw();
    ui_.log("▶ 關閉防火牆的外網開放…請在 UAC 視窗按「是」", LogTag::cmd);
    _bg([ops = ops_]() -> Message { return guarded([&] { return ops->fw_close(true); }); });
}

}  // namespace zenvel
