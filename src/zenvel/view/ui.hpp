#pragma once
// What the controller asks of its views (the window, its dialogs, its timers
// and the notification-area icon). Every call comes from the GUI thread.

#include <functional>
#include <optional>
#include <string>

#include "deck_ui/log_tag.hpp"
#include "zenvel/view/tray_menu.hpp"
#include "zenvel/view/view.hpp"

namespace zenvel {

using deck_ui::LogTag;

// The icon's commands. Called on the icon's own thread.
using TrayFn = std::function<void(TrayCommand command)>;

class Ui {
public:
    virtual ~Ui() = default;

    // Rebuilds the window content; a refresh always follows.
    virtual void build(const BodyView& body) = 0;
    virtual void refresh(const RefreshView& view) = 0;
    // Parts of a refresh on their own: the countdown every second, the pool
    // summary every 5 s, the firewall rows while a query or change runs.
    virtual void show_timer(const TimerView& timer) = 0;
    virtual void show_summary(const SummaryView& summary) = 0;
    virtual void show_fw(const FwView& fw) = 0;
    // The transfers under way, every second while any run.
    virtual void show_transfers(const TransfersView& transfers) = 0;
    // Puts a check box back to the value in effect after a refused change.
    virtual void set_check(Option option, bool value) = 0;

    // One activity-log line of the kind `tag`.
    virtual void log(const std::string& text, LogTag tag) = 0;
    // Yes/no with a warning icon and No as the default.
    virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
    virtual void warn(const std::string& title, const std::string& text) = 0;
    // A notice with an information icon and one button.
    virtual void inform(const std::string& title, const std::string& text) = 0;
    // One line of text; no value when cancelled.
    virtual std::optional<std::string> ask_text(const std::string& title, const std::string& prompt) = 0;
    virtual void set_clipboard(const std::string& text) = 0;

    // Whether the window is withdrawn to the notification area (a minimised
    // window is not); false once the window is gone.
    virtual bool hidden() = 0;
    // Visible, raised and focused, also from minimised.
    virtual void show() = 0;
    virtual void withdraw() = 0;

    // Creates and starts the icon; false when there is none.
    virtual bool start_tray(TrayFn on_event) = 0;
    virtual void set_icon(const IconView& icon) = 0;
    virtual void balloon(const std::string& title, const std::string& text) = 0;
    // Waits a short while for the icon's thread to end.
    virtual void stop_tray() = 0;

    // Arms the 150 ms, 1 s and 5 s timers that call the controller's pump(),
    // each_second() and each_five_seconds(); stop_timers cancels them.
    virtual void start_timers() = 0;
    virtual void stop_timers() = 0;
    // Destroys the window; the main loop then returns.
    virtual void end_loop() = 0;
};

}  // namespace zenvel
