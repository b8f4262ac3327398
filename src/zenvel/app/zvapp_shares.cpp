// Shares: adding, switching, starting, stopping, closing, and their address.
#include <algorithm>

#include "zenvel/pool/pool_folders.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/server/token.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

namespace {

namespace fs = std::filesystem;

// The folder the dialog opens at: the one holding the pool, or one level
// higher when the pool is gone.
std::string dialog_start(const std::string& pool) {
    const fs::path p = zv_core::utf8_path(pool);
    std::error_code ec;
    // The error_code overload answers false instead of throwing. For /home/u/pool the dialog opens
    // at /home/u, or at /home when the pool is missing.
    const fs::path start = fs::is_directory(p, ec) ? p.parent_path() : p.parent_path().parent_path();
    return zv_core::path_utf8(start);
}

}  // namespace

Share* ZVApp::share(int sid) {
    return shares_.find(sid);
}

// Null when the list is full, the dialog was cancelled, the folder is unusable or the user
// declined to share it twice. A share whose server fails to start is still kept and returned, so
// the caller must check running() itself.
Share* ZVApp::new_share(std::optional<std::string> pool) {
    if (shares_.full()) return nullptr;
    if (!pool) {
        const std::string chosen = modal([&] { return ops_->ask_dir(dialog_start(cur().pool)); });
        if (chosen.empty()) return nullptr;
        pool = chosen;
    }
    const std::string path = normal_path(*pool);
    if (const std::string why = bad_pool(path); !why.empty()) {
        modal([&] { return ui_.warn("不能用這個資料夾", why); });
        return nullptr;
    }
    if (!may_share_again(path, nullptr)) return nullptr;
    const Share& shown = cur();
    Share& added = shares_.add(path, zv_core::new_token(), shown.channel, false, shares_.next_port(), shown.ip);
    slog(added, "＋ 新增「" + added.name() + "」：分享池 " + added.pool + "（原本的分享照常）", LogTag::ok);
    start_share(added);
    // start_share only refreshes the live state; the new tab needs the full rebuild.
    rebuild();
    return &added;
}

// A null `sh` means the current share. The main share is never closed.
void ZVApp::close_share(Share* sh, bool confirm) {
    if (!sh) sh = &cur();
    if (sh->main || !share(sh->sid)) return;
    // Copied now, because the last log line needs the name after the share has been removed.
    const std::string name = sh->name();
    if (confirm && sh->running() &&
        !may_cut(*sh, "關閉" + name, "關閉「" + name + "」？\n\n這個分享會停止，網址作廢；分享池資料夾裡的檔案不會動。"))
        return;
    // No redraw here: the window is rebuilt once, after the share has left the list.
    stop_share(*sh, "", /*rebuild_window=*/false);
    shares_.remove(*sh);
    ui_.log("已關閉「" + name + "」。", LogTag::dim);
    rebuild();
}

void ZVApp::switch_(Share& sh) {
    if (&sh == &cur() || !share(sh.sid)) return;
    shares_.select(sh);
    if (!addresses_.scanned(sh.channel)) load_ips(sh.channel);
    rebuild();
}

// Does nothing and answers true when the share already runs. The pool folder must exist before the
// server starts, so a folder that can't be made ends the attempt with false.
bool ZVApp::start_share(Share& sh) {
    if (sh.running()) return true;
    if (!ensure_share_pool(sh)) return false;
    // port_pref is only a wish: the server may come up on another port, which started.port tells.
    const zv_core::StartResult started = sh.server.start(ops_->host(), sh.port_pref);
    if (!started.ok()) {
        slog(sh, "✘ 開不了分享：" + started.error, LogTag::err);
        refresh_ui();
        return false;
    }
    const std::string address = url(sh);
    slog(sh, "▶ 開始分享：" + (address.empty() ? std::string("（沒有 IP，手機連不到）") : address), LogTag::ok);
    if (sh.main && started.port != sh.port_pref)
        slog(sh,
              "連接埠 " + std::to_string(sh.port_pref) + " 被別的程式佔用，這次改用 " + std::to_string(started.port) +
                  "。",
              LogTag::warn);
    refresh_ui();
    return true;
}

bool ZVApp::start_server() {
    return start_share(cur());
}

// Ends a running share and forgets what belonged to that run: pass code, devices, deadline and
// last text. `why` equal to "timer" only changes the wording and allows the balloon. Callers that
// redraw by themselves pass false for `rebuild_window`.
void ZVApp::stop_share(Share& sh, const std::string& why, bool rebuild_window) {
    if (!sh.running()) return;
    // Read before expire_at is reset below, since the choice of redraw at the end depends on the
    // earlier state.
    const bool was_locked = sh.locked();
    const int cut = sh.server.stop();
    // Old QR codes and every phone's cookie stop working, also after a
    // restart of the share or of the program.
    renew_token(sh);
    sh.devices.clear();
    sh.wan_seen.clear();
    sh.latest_text.reset();
    sh.expire_at.reset();
    const bool timer = why == "timer";
    std::string line = timer ? "⏰ 時間到，自動停止分享" : "■ 已停止分享";
    line += "：連接埠關閉";
    if (cut > 0) line += "、切斷 " + std::to_string(cut) + " 條手機連線";
    line += "，舊網址作廢（再開始要重新掃 QR Code）。";
    slog(sh, line, LogTag::warn);
    if (timer && tray_ && hidden())
        ui_.balloon("Zenvel", (shares_.size() > 1 ? sh.name() + " " : std::string()) + "時間到，已自動停止分享。");
    if (!rebuild_window) return;
    // A lock that ends on the current share changes the window's structure, as setting it did in
    // set_timer; otherwise the live state is enough.
    if (was_locked && &sh == &cur())
        rebuild();
    else
        refresh_ui();
}

void ZVApp::stop_server() {
    stop_share(cur());
}

void ZVApp::stop_all() {
    // The pointers are collected first, so no stop and its redraw runs in the middle of a walk
    // over shares_.
    std::vector<Share*> all;
    for (auto& sh : shares_) all.push_back(sh.get());
    for (Share* sh : all) stop_share(*sh);
}

void ZVApp::toggle_server() {
    // Without a fallback text, may_cut asks only when transfers give it a question.
    if (!cur().running())
        start_server();
    else if (may_cut(cur(), "停止分享"))
        stop_server();
}

void ZVApp::copy_url() {
    const std::string address = url(cur());
    if (address.empty()) return;
    ui_.set_clipboard(address);
    slog(cur(), "已複製網址：" + address, LogTag::dim);
}

void ZVApp::copy_text() {
    // Copied quietly: the log already shows the text once.
    if (const auto& received = cur().latest_text) ui_.set_clipboard(received->text);
}

// The server keeps running; only the pass code and the known devices change. With `confirm` there
// is always a question, because the text passed here stands in when no transfer supplies one.
void ZVApp::new_url(bool confirm) {
    if (refuse_locked()) return;
    if (confirm && !may_cut(cur(), "換新網址", "換新網址後，之前掃過 QR Code 的手機都要重新掃才進得來。\n\n要換嗎？"))
        return;
    renew_token(cur());
    cur().devices.clear();
    slog(cur(), "已換新網址，之前的 QR Code 失效了。", LogTag::warn);
    refresh_ui();
}

}  // namespace zenvel
