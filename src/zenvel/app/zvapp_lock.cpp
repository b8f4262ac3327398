// The auto-stop deadline and the lock it puts on a share.

#include "zenvel/app/zvapp.hpp"

namespace zenvel {

namespace {

// A deadline must lie further ahead than this, so the user has a chance to
// see what was set before it strikes.
constexpr double kShortest = 30;

}  // namespace

// `until` wins over `minutes`; with neither given the deadline is `now` itself, which the distance
// check refuses. True comes back only once the deadline is stored and the window rebuilt.
bool ZVApp::set_timer(std::optional<int> minutes, std::optional<double> until, bool confirm) {
    Share& sh = cur();
    if (!sh.running()) {
        slog(sh, "要先開始分享，才能設定自動停止。", LogTag::warn);
        return false;
    }
    if (refuse_locked()) return false;
    const double now = clock_();
    if (!until) until = now + static_cast<double>(minutes.value_or(0)) * 60;
    // The negated test also refuses a NaN deadline. With now at 1000, 1030 is still refused and
    // 1031 passes.
    if (!(*until > now + kShortest)) {
        slog(sh, "時間太近了，請設 1 分鐘以後。", LogTag::warn);
        return false;
    }
    const std::string at = fmt_until(*until, now);
    const std::string left = fmt_left(*until - now);
    if (confirm &&
        !modal([&] { return ui_.ask_yes_no("設定自動停止並鎖定",
                        "「" + sh.name() + "」會在 " + at + " 自動停止（" + left +
                            " 後）。\n\n設定後這個分享會鎖定：\n・時間不能改，也不能取消\n・分享池、網址、手機刪除、連線通道、IP "
                            "都不能改\n・要提早結束只能按「停止分享」\n\n時間到會切斷所有手機、作廢這個網址。\n\n確定嗎？"); }))
        return false;
    // Stored after the question, so a "no" leaves the share unlocked.
    sh.expire_at = *until;
    slog(sh, "🔒 設定 " + at + " 自動停止（" + left + " 後），這個分享已鎖定。", LogTag::ok);
    rebuild();
    return true;
}

void ZVApp::on_timer_btn(const std::string& label) {
    // An unknown label keeps 60 minutes; a negative choice asks for a clock time instead.
    int minutes = 60;
    for (const auto& choice : TIMER_CHOICES)
        if (choice.label == label) minutes = choice.minutes;
    if (minutes >= 0) {
        set_timer(minutes);
        return;
    }
    const auto text = modal([&] { return ui_.ask_text("指定時刻", "幾點幾分自動停止？（例如 18:30；今天過了就是明天）"); });
    if (!text || text->empty()) return;
    const auto until = parse_clock(*text, clock_());
    if (!until) {
        modal([&] { return ui_.warn("看不懂時間", "請用「時:分」的寫法，例如 18:30。"); });
        return;
    }
    set_timer(std::nullopt, until);
}

void ZVApp::check_timers() {
    // The stop clears the deadline, so the line below redraws the countdown only for a current
    // share that is still locked.
    for (Share* sh : shares_.expired(clock_())) stop_share(*sh, "timer");
    if (cur().locked()) render_timer();
}

// True means the caller must drop its change; the reason is already logged. Looks at the current
// share only.
bool ZVApp::refuse_locked() {
    if (!cur().locked()) return false;
    slog(cur(), "🔒 已鎖定到 " + fmt_until(*cur().expire_at, clock_()) + "：不能改；要提早結束請按「停止分享」。", LogTag::warn);
    return true;
}

}  // namespace zenvel
