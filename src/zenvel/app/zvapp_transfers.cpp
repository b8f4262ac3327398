// Uploads and downloads under way: shown while they run, and never cut
// without asking.
#include "zenvel/app/zvapp.hpp"

namespace zenvel {

std::vector<LiveTransfer> ZVApp::live_transfers(const Share& sh) const {
    std::vector<LiveTransfer> live;
    // Braced initialisers run left to right, so info.ip is read before `info` is moved away.
    for (auto& info : sh.server.transfers()) live.push_back({sh.device_of(info.ip), std::move(info)});
    return live;
}

void ZVApp::render_transfers() {
    TransfersView view = make_transfers_view(live_transfers(cur()), clock_());
    // refresh_ui records what it drew in shown_transfers_ too, so an unchanged view isn't drawn
    // twice. The tray is updated either way, since its icon covers all running shares.
    if (view != shown_transfers_) {
        ui_.show_transfers(view);
        shown_transfers_ = std::move(view);
    }
    update_tray();
}

void ZVApp::request_quit() {
    std::vector<zv_core::TransferInfo> moving;
    for (const auto& sh : shares_)
        for (auto& t : sh->server.transfers()) moving.push_back(std::move(t));
    const std::string question = cut_question(moving);
    if (!question.empty() && !modal([&] { return ui_.ask_yes_no("結束程式", question); })) return;
    quit();
}

// A question about running transfers takes precedence over `otherwise`. When both are empty the
// answer is true and no dialog appears.
bool ZVApp::may_cut(const Share& sh, const std::string& title, const std::string& otherwise) {
    std::string question = cut_question(sh.server.transfers());
    if (question.empty()) question = otherwise;
    return question.empty() || modal([&] { return ui_.ask_yes_no(title, question); });
}

}  // namespace zenvel
