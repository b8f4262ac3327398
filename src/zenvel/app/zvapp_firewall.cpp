// The firewall panel as the window drives it: what a change covers, its
// confirmation and its log lines.
#include "zenvel/app/zvapp.hpp"
#include "zenvel/view/fw_view.hpp"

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
    // The words follow the firewall the last query found.
    const auto status = [this] { return fw() ? &*fw() : nullptr; };
    if (wan && confirm && !modal([&] { return ui_.ask_yes_no("開放外網", fw_wan_question(status(), port)); })) return;
    const std::vector<int> ports = fw_ports(port, wan);
    if (!firewall_.open(port, wan, ports)) return;
    render_fw();
    ui_.log(fw_open_line(status(), ports, wan), LogTag::cmd);
}

void ZVApp::close_wan() {
    if (!firewall_.close_wan()) return;
    render_fw();
    ui_.log(fw_close_line(fw() ? &*fw() : nullptr), LogTag::cmd);
}

}  // namespace zenvel
