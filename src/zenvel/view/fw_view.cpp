#include "zenvel/view/fw_view.hpp"

#include <algorithm>

namespace zenvel {

namespace {

using zv_core::FwKind;
using zv_core::FwStatus;

struct Row {
    std::string label;
    std::string colour;
    bool offered;
    bool hidden = false;
};

// How a change asks for rights, where the panel mentions it: after
// "設定中…", after "按右邊開放", and at the end of a change's log line.
struct Prompt {
    std::string busy;
    std::string hint;
    std::string log;
};

Prompt prompt_of(zv_core::Elevation elevation) {
    switch (elevation) {
        case zv_core::Elevation::uac:
            return {"（請在 UAC 視窗按「是」）", "（跳 UAC 按「是」）", "請在 UAC 視窗按「是」"};
        case zv_core::Elevation::polkit:
            return {"（請在認證視窗輸入管理員密碼）", "（需要管理員密碼）", "請在認證視窗輸入管理員密碼"};
        case zv_core::Elevation::none:
            break;
    }
    return {};
}

// The status the words follow: the last answer, or before one this system.
const FwStatus& told(const FwStatus* status) {
    static const FwStatus unanswered = zv_core::system_status();
    return status ? *status : unanswered;
}

bool listed(const std::vector<std::string>& ports, const std::string& port) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// Windows Defender Firewall. Block rules come before every allow, so a
// blocked program is never reported open; on the WAN channel the LAN group
// does not count.
Row windows_row(const FwFacts& f, const FwStatus& st, const Prompt& prompt) {
    const std::string port = std::to_string(f.port);
    if (!st.error.empty()) return {"查不到狀態；手機打不開時按右邊開放", "TEXT_DIM", true};
    if (st.blocked != 0) return {"⚠這支程式被防火牆封鎖了（之前按了取消），請按右邊開放", "ERR", true};
    if (f.wan) {
        if (listed(st.wan_ports, port)) return {"✔ 外網已開放 連接埠" + port, "GREEN", false};
        if (zv_core::app_allows(st, f.port, true)) return {"✔ 外網連得進來（Windows 已允許這支程式）", "GREEN", false};
        if (!f.wan_seen.empty()) return {"✔ 外網連得進來（剛剛有手機從 " + f.wan_seen + " 連進來）", "GREEN", false};
        return {"還沒有外網規則。外面的手機打不開網頁時，按右邊開放" + prompt.hint, "WARN", true};
    }
    if (listed(st.ports, port) || listed(st.wan_ports, port))
        return {"✔ 已開放 連接埠" + port + "（只限同網段）", "GREEN", false};
    if (zv_core::app_allows(st, f.port, false)) return {"✔ 已開放（Windows 已允許這支程式）", "GREEN", false};
    return {"還沒開放 連接埠" + port + "。手機打不開網頁時，按右邊開放" + prompt.hint, "WARN", true};
}

// firewalld or ufw, whose rules let every address in, so the LAN and the
// WAN channel ask the same of them; or no firewall, with nothing to open.
Row linux_row(const FwFacts& f, const FwStatus& st, const Prompt& prompt) {
    const std::string port = std::to_string(f.port);
    const std::string name = zv_core::fw_name(st.kind);
    if (st.kind == FwKind::none) return {"✔ 沒有防火牆擋住連接埠" + port + "（firewalld、ufw 都沒開）", "GREEN", false, true};
    if (st.kind == FwKind::unknown) return {"查不到狀態；手機打不開時按右邊開放", "TEXT_DIM", true};
    if (!st.error.empty()) return {st.error + "；手機打不開時按右邊開放", "TEXT_DIM", true};
    if (zv_core::lets_in(st, f.port))
        return {(f.wan ? "✔ 外網已開放 連接埠" : "✔ 已開放 連接埠") + port + "（" + name + "，不限網段）", "GREEN", false};
    if (f.wan && !f.wan_seen.empty()) return {"✔ 外網連得進來（剛剛有手機從 " + f.wan_seen + " 連進來）", "GREEN", false};
    return {name + " 還沒開放 連接埠" + port + "。" + (f.wan ? "外面的手機" : "手機") + "打不開網頁時，按右邊開放" + prompt.hint,
            "WARN", true};
}

// The first row that matches wins.
Row fw_row(const FwFacts& f) {
    const FwStatus& st = told(f.status);
    const Prompt prompt = prompt_of(st.elevation);
    if (f.busy) return {"設定中…" + prompt.busy, "WARN", false};
    if (!f.status) return {"查詢中…", "TEXT_DIM", false};
    return st.kind == FwKind::windows ? windows_row(f, st, prompt) : linux_row(f, st, prompt);
}

}  // namespace

FwView make_fw_view(const FwFacts& f) {
    const Row row = fw_row(f);
    FwView view;
    view.label = row.label;
    view.colour = row.colour;
    view.button = f.wan ? "開放外網" : "開放防火牆";
    view.button_enabled = row.offered && !f.busy;
    view.button_hidden = row.hidden;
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

std::string fw_open_line(const zv_core::FwStatus* status, const std::vector<int>& ports, bool wan) {
    const FwStatus& st = told(status);
    return "▶ " + zv_core::fw_open_what(st.kind, ports, wan) + "…" + prompt_of(st.elevation).log;
}

std::string fw_close_line(const zv_core::FwStatus* status) {
    return "▶ 關閉防火牆的外網開放…" + prompt_of(told(status).elevation).log;
}

std::string fw_wan_question(const zv_core::FwStatus* status, int port) {
    const std::string p = std::to_string(port);
    const std::string warning = "開放後，知道網址（含通行碼）的人在任何地方都連得到分享池。傳輸沒有加密，請不要傳機密檔案；用完記得「停止分享」，";
    const FwKind kind = told(status).kind;
    if (kind == FwKind::windows)
        return "要在防火牆開放 TCP " + p + " 給外網嗎？\n\n" + warning + "不再用外網時可以按「關閉外網開放」。";
    return "要" + zv_core::fw_open_what(kind, {port}, true) + " 給外網嗎？\n\n" + warning +
           "不再用外網時，請在防火牆的設定裡關掉這個連接埠。";
}

}  // namespace zenvel
