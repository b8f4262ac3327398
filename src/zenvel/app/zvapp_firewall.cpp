// The firewall panel as the window drives it: what a change covers, its
// confirmation and its log lines.
#include "zenvel/app/zvapp.hpp"

namespace zenvel {

void ZVApp::check_fw() {
    firewall_.query();
    render_fw();
}

std::vector<int> ZVApp::fw_ports(int port, bool wan) const {
    std::vector<int> running;
    for (const auto& sh : shares_)
        if (sh->running() && sh->wan() == wan) running.push_back(sh->server.port());
    return firewall_.ports_for(port, wan, std::move(running));
}

void ZVApp::open_fw(bool confirm) {
    if (firewall_.busy()) return;
    const int port = cur().port();
    const bool wan = cur().wan();
    if (wan && confirm &&
        !modal([&] { return ui_.ask_yes_no("開放外網", "要在防火牆開放 TCP " + std::to_string(port) +
                                        " 給外網嗎？\n\n開放後，知道網址（含通行碼）的人在任何地方都連得到分享池。傳輸沒有加密，請不要傳機密檔案；用完記得「停止分享」，不再用外網時可以按「關閉外網開放」。"); }))
        return;
    const std::vector<int> ports = fw_ports(port, wan);
    if (!firewall_.open(port, wan, ports)) return;
    render_fw();
    std::string listed;
    for (const int p : ports) listed += (listed.empty() ? "" : "、") + std::to_string(p);
    ui_.log("▶ 在防火牆開放 TCP " + listed + "（" + (wan ? "寬頻外網" : "只限同網段") + "）…請在 UAC 視窗按「是」", LogTag::cmd);
}

void ZVApp::close_wan() {
    if (!firewall_.close_wan()) return;
    render_fw();
    ui_.log("▶ 關閉防火牆的外網開放…請在 UAC 視窗按「是」", LogTag::cmd);
}

}  // namespace zenvel
