/*
 * Stands in for the window, its dialogs and the tray icon. Tests fill the script fields before
 * acting and read the record fields afterwards. Lists keep the whole history in order, while the
 * single values hold only the latest state, and a test can reset the optional ones to see whether
 * a new call arrives.
 */
#pragma once
// The window, its dialogs and the icon as a test sees them: everything the
// controller shows is recorded, and dialogs answer from a script.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zenvel/view/ui.hpp"

namespace zv_test {

// Text and tag are compared together, so a line in the right words but the wrong colour class
// fails a test.
struct LogLine {
    std::string text;
    zenvel::LogTag tag = zenvel::LogTag::plain;
    bool operator==(const LogLine&) const = default;
};

// Used for questions, warnings, notices and balloons alike, as each is a title with a text.
struct Dialog {
    std::string title;
    std::string text;
    bool operator==(const Dialog&) const = default;
};

class FakeUi : public zenvel::Ui {
public:
    void build(const zenvel::BodyView& body) override;
    void refresh(const zenvel::RefreshView& view) override;
    void show_timer(const zenvel::TimerView& timer) override;
    void show_summary(const zenvel::SummaryView& summary) override;
    void show_fw(const zenvel::FwView& fw) override;
    void show_transfers(const zenvel::TransfersView& transfers) override;
    void set_check(zenvel::Option option, bool value) override;
    void log(const std::string& text, zenvel::LogTag tag) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    void warn(const std::string& title, const std::string& text) override;
    void inform(const std::string& title, const std::string& text) override;
    std::optional<std::string> ask_text(const std::string& title, const std::string& prompt) override;
    void set_clipboard(const std::string& text) override;
    bool hidden() override { return hidden_; }
    void show() override;
    void withdraw() override;
    bool start_tray(zenvel::TrayFn on_event) override;
    void set_icon(const zenvel::IconView& icon) override;
    void balloon(const std::string& title, const std::string& text) override;
    void stop_tray() override;
    void start_timers() override { timers_running = true; }
    void stop_timers() override { timers_running = false; }
    void end_loop() override { ended = true; }

    // Scripts.
    std::deque<bool> yes_no_answers;  // then No
    // An entry may itself be `nullopt`, which is also the answer once the queue is empty.
    std::deque<std::optional<std::string>> text_answers;
    bool tray_available = true;
    // Runs while a dialog is open, as a toolkit's timers would.
    std::function<void()> during_dialog;
    // Read by `hidden()` and changed by `show()` and `withdraw()`. Tests may also set it directly,
    // which does not count in `shows`.
    bool hidden_ = false;

    // Records.
    std::vector<zenvel::BodyView> builds;
    std::vector<zenvel::RefreshView> refreshes;
    // Empty until the first refresh or single update.
    std::optional<zenvel::TimerView> timer;
    std::optional<zenvel::SummaryView> summary;
    std::optional<zenvel::FwView> fw;
    zenvel::TransfersView transfers;
    std::vector<std::pair<zenvel::Option, bool>> checks;
    std::vector<LogLine> lines;
    std::vector<Dialog> questions, warnings, notices, balloons;
    std::string clipboard;
    std::vector<zenvel::IconView> icons;
    // Set only by a successful `start_tray()`; calling it plays a choice from the icon's menu.
    zenvel::TrayFn tray_callback;
    int shows = 0;
    bool tray_running = false;
    bool timers_running = false;
    bool ended = false;

    // Needs at least one earlier `build()`, since `back()` on an empty vector is undefined;
    // `view()` needs a `refresh()` in the same way.
    const zenvel::BodyView& body() const { return builds.back(); }
    const zenvel::RefreshView& view() const { return refreshes.back(); }
    // Whether some log line contains the text.
    bool logged(const std::string& part) const;
    // The last line that contains the text.
    std::optional<LogLine> line_with(const std::string& part) const;
};

}  // namespace zv_test
