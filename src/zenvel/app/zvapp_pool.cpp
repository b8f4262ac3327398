// Pool folders: making sure they exist, choosing another, going back to the
// default, opening one, and the summary of what it holds.
#include <system_error>

#include "zenvel/pool/pool_folders.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

namespace fs = std::filesystem;

bool ZVApp::ensure_share_pool(Share& sh, bool quiet) {
    const auto error = ensure_pool(sh.pool);
    if (error && !quiet) slog(sh, "分享池資料夾建不起來：" + sh.pool + "（" + *error + "）", LogTag::err);
    return !error;
}

bool ZVApp::may_share_again(const std::string& path, const Share* except) {
    for (const auto& other : shares_) {
        if (other.get() == except || !overlapping_folders(path, other->pool)) continue;
        const std::string text = "「" + other->name() + "」已經在分享這個資料夾（" + other->pool +
                                 "），或它裡面、外面的資料夾。\n\n同一批檔案會有兩個網址、兩組通行碼，手機在兩邊都能刪改。\n\n還是要用這個資料夾嗎？";
        return modal([&] { return ui_.ask_yes_no("這個資料夾已經在分享", text); });
    }
    return true;
}

void ZVApp::set_pool(const std::string& chosen) {
    if (refuse_locked()) return;
    const std::string path = normal_path(chosen);
    if (same_folder(path, cur().pool)) return;
    if (const std::string why = bad_pool(path); !why.empty()) {
        modal([&] { return ui_.warn("不能用這個資料夾", why); });
        return;
    }
    if (!may_share_again(path, &cur())) return;
    // Stored before the folder is made, so the user's choice is kept even
    // when the drive is missing right now; the server keeps serving the old
    // folder until the new one exists.
    set_setting(cur(), &Share::pool, &zv_core::Settings::pool, path);
    if (!ensure_share_pool(cur())) return;
    cur().server.set_pool(zv_core::utf8_path(path));
    slog(cur(), "分享池改成：" + path + "（手機按「重新整理」就看得到）", LogTag::ok);
    refresh_ui();
}

void ZVApp::change_pool() {
    if (refuse_locked()) return;
    const fs::path p = zv_core::utf8_path(cur().pool);
    std::error_code ec;
    const std::string start = fs::is_directory(p, ec) ? cur().pool : zv_core::path_utf8(p.parent_path());
    const std::string chosen = modal([&] { return ops_->ask_dir(start); });
    if (!chosen.empty()) set_pool(chosen);
}

void ZVApp::reset_pool() {
    set_pool(zv_core::path_utf8(zv_core::default_pool()));
}

void ZVApp::open_pool() {
    if (!ensure_share_pool(cur())) return;
    if (const auto error = ops_->open_folder(cur().pool)) ui_.log("打不開資料夾：" + *error, LogTag::err);
}

SummaryView ZVApp::summary_view() const {
    return pool_summary_view(cur().pool);
}

void ZVApp::refresh_summary() {
    ui_.show_summary(summary_view());
}

}  // namespace zenvel
