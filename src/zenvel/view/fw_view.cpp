#include "zenvel/view/fw_view.hpp"

#include <algorithm>

namespace zenvel {

namespace {

struct Row {
    std::string label;
    std::string colour;
    bool offered;
};

bool listed(const std::vector<std::string>& ports, const std::string& port) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// The first row that matches wins. Block rules come before every allow, so
// a blocked program is never reported open; on the WAN channel the LAN
// group does not count.
Row fw_row(const FwFacts& f) {
    const std::string port = std::to_string(f.port);
    if (f.busy) return {"設定中…（請在 UAC 視窗按「是」）", "WARN", false};
    if (!f.status) return {"查詢中…", "TEXT_DIM", false};
    const zv_core::FwStatus& st = *f.status;
    if (!st.error.empty()) return {"查不到狀態；手機打不開時按右邊開放", "TEXT_DIM", true};
    if (st.blocked != 0) return {"⚠這支程式被防火牆封鎖了（之前按了取消），請按右邊開放", "ERR", true};
    if (f.wan) {
        if (listed(st.wan_ports, port)) return {"✔ 外網已開放 連接埠" + port, "GREEN", false};
        if (zv_core::app_allows(st, f.port, true)) return {"✔ 外網連得進來（Windows 已允許這支程式）", "GREEN", false};
        if (!f.wan_seen.empty()) return {"✔ 外網連得進來（剛剛有手機從 " + f.wan_seen + " 連進來）", "GREEN", false};
        return {"還沒有外網規則。外面的手機打不開網頁時，按右邊開放（跳 UAC 按「是」）", "WARN", true};
    }
    if (listed(st.ports, port) || listed(st.wan_ports, port))
        return {"✔ 已開放 連接埠" + port + "（只限同網段）", "GREEN", false};
    if (zv_core::app_allows(st, f.port, false)) return {"✔ 已開放（Windows 已允許這支程式）", "GREEN", false};
    return {"還沒開放 連接埠" + port + "。手機打不開網頁時，按右邊開放（跳 UAC 按「是」）", "WARN", true};
}

}  // namespace

FwView make_fw_view(const FwFacts& f) {
    const Row row = fw_row(f);
    FwView view;
    view.label = row.label;
    view.colour = row.colour;
    view.button = f.wan ? "開放外網" : "開放防火牆";
    view.button_enabled = row.offered && !f.busy;
    // A WAN opening that no share needs any more is worth closing.
    view.wan_row = f.status && f.status->error.empty() && !f.status->wan_ports.empty() && !f.wan &&
                   !f.wan_share_running && !f.busy;
    if (view.wan_row) {
        std::string ports;
        for (const auto& p : f.status->wan_ports) ports += (ports.empty() ? "" : "、") + p;
        view.wan_text = "防火牆的外網開放（連接埠" + ports + "）還開著；只用區網的話建議關掉。";
    }
    return view;
}

}  // namespace zenvel
