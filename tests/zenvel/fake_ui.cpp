/*
 * Records what the controller sends to the window and answers its dialogs from queues. Each dialog
 * is recorded first, then runs `during_dialog`, and only then takes its answer, so a test can let
 * timers fire while the dialog counts as open. Nothing is drawn and no call waits for a user.
 */
#include "fake_ui.hpp"

namespace zv_test {

void FakeUi::build(const zenvel::BodyView& body) {
    builds.push_back(body);
}

// Spreads the parts into the same fields the single `show_` calls write, so a test reads the
// latest state whichever way it came.
void FakeUi::refresh(const zenvel::RefreshView& view) {
    refreshes.push_back(view);
    timer = view.timer;
    summary = view.summary;
    fw = view.fw;
    transfers = view.transfers;
}

void FakeUi::show_timer(const zenvel::TimerView& t) {
    timer = t;
}

void FakeUi::show_summary(const zenvel::SummaryView& s) {
    summary = s;
}

void FakeUi::show_fw(const zenvel::FwView& f) {
    fw = f;
}

void FakeUi::show_transfers(const zenvel::TransfersView& t) {
    transfers = t;
}

void FakeUi::set_check(zenvel::Option option, bool value) {
    checks.emplace_back(option, value);
}

void FakeUi::log(const std::string& text, zenvel::LogTag tag) {
    lines.push_back({text, tag});
}

bool FakeUi::ask_yes_no(const std::string& title, const std::string& text) {
    questions.push_back({title, text});
    if (during_dialog) during_dialog();
    // Checked after `during_dialog`, which may itself have queued an answer or used one up.
    if (yes_no_answers.empty()) return false;
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

void FakeUi::warn(const std::string& title, const std::string& text) {
    warnings.push_back({title, text});
    if (during_dialog) during_dialog();
}

void FakeUi::inform(const std::string& title, const std::string& text) {
    notices.push_back({title, text});
    if (during_dialog) during_dialog();
}

std::optional<std::string> FakeUi::ask_text(const std::string& title, const std::string& prompt) {
    questions.push_back({title, prompt});
    if (during_dialog) during_dialog();
    if (text_answers.empty()) return std::nullopt;
    auto answer = text_answers.front();
    text_answers.pop_front();
    return answer;
}

void FakeUi::set_clipboard(const std::string& text) {
    clipboard = text;
}

void FakeUi::show() {
    ++shows;
    hidden_ = false;
}

void FakeUi::withdraw() {
    hidden_ = true;
}

bool FakeUi::start_tray(zenvel::TrayFn on_event) {
    // On failure no callback is kept and the icon does not count as running.
    if (!tray_available) return false;
    tray_callback = std::move(on_event);
    tray_running = true;
    return true;
}

void FakeUi::set_icon(const zenvel::IconView& icon) {
    icons.push_back(icon);
}

void FakeUi::balloon(const std::string& title, const std::string& text) {
    balloons.push_back({title, text});
}

void FakeUi::stop_tray() {
    tray_running = false;
}

bool FakeUi::logged(const std::string& part) const {
    return line_with(part).has_value();
}

std::optional<LogLine> FakeUi::line_with(const std::string& part) const {
    // Searches from the newest line back, so of several matches the latest one is returned.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->text.find(part) != std::string::npos) return *it;
    return std::nullopt;
}

}  // namespace zv_test
