#pragma once
// The window's and the icon's records as functions of plain facts that the
// controller gathers, so each rule can be tested on its own and both shells
// show the same.

#include <optional>
#include <string>
#include <vector>

#include "zenvel/shares/share.hpp"
#include "zenvel/shares/share_list.hpp"
#include "zenvel/view/transfer_lines.hpp"
#include "zenvel/view/view.hpp"
#include "zv_core/address/netif.hpp"

namespace zenvel {

struct WindowFacts {
    std::vector<const Share*> shares;  // in tab order
    const Share* shown = nullptr;      // the share the window shows
    std::vector<int> built_tabs;       // the shares that have a tab in the current build
    std::vector<zv_core::IpRecord> ips;        // the shown share's channel's addresses
    const zv_core::IpRecord* chosen = nullptr;  // the shown share's address among them
    std::string url;  // the shown share's address for phones; empty while it cannot be reached
    std::vector<LiveTransfer> transfers;  // the shown share's
    double now = 0;
    bool autostart = false;
    bool close_to_tray = false;
    std::string settings_file;
};

// A tab's text: the share's name, a lock while locked, "（停）" while stopped.
std::string tab_text(const Share& sh);
TimerView make_timer_view(const Share& sh, double now);
BodyView make_body_view(const WindowFacts& facts);
// The firewall rows and the pool summary are worked out on their own (they
// also refresh alone); the live state takes them as they are.
RefreshView make_refresh_view(const WindowFacts& facts, FwView fw, SummaryView summary);
TransfersView make_transfers_view(const std::vector<LiveTransfer>& transfers, double now);

// One running share as the icon sums it up.
struct IconShare {
    std::string name;
    std::string address;  // empty: no address on its channel
    int port = 0;
    bool reachable = false;  // it has an address for phones
    std::optional<double> locked_until;
    std::vector<zv_core::TransferInfo> transfers;
};
IconView make_icon_view(const std::vector<IconShare>& running, double now);

}  // namespace zenvel
