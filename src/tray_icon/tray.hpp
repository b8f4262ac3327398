#pragma once
// The program's icon in the notification area: a small drawn square with a
// short text, a tooltip, a right-click menu from a table, balloons, and the
// way a second copy of the program wakes the first. It knows nothing about
// shares; it reports clicks and menu choices through one callback.
//
// tray_win.cpp builds it on the Win32 shell with a thread of its own;
// tray_qt.cpp on the toolkit's tray icon elsewhere. The callback may run on
// a thread other than the caller's: it must only hand the event on.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tray_icon {

// One line of the right-click menu; id 0 is a separator.
struct MenuItem {
    int id = 0;
    std::string label;
};

// What happened to the icon: a click on it (left release or double click;
// on Windows also on its balloon),
// another copy asking for the window, a menu entry chosen (`item`, its id),
// or an installer asking the program to end.
struct Event {
    enum class Kind { click, show, menu, quit };
    Kind kind = Kind::click;
    int item = 0;
    bool operator==(const Event&) const = default;
};
using EventFn = std::function<void(const Event& event)>;

class Tray {
public:
    // Stores the three; nothing is shown before start().
    Tray(std::string tip, std::vector<MenuItem> menu, EventFn on_event);
    // Stops the icon if it still runs.
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Shows the first icon (".." on gold); true once it is in the
    // notification area. Waits at most `timeout` for that.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Redraws the icon; a non-empty tip replaces the tooltip. False when
    // the icon is not running.
    bool set_icon(const std::string& text, const std::string& bg, const std::string& fg = "#ffffff",
                  const std::string& tip = "");
    // A notification on the icon; false when the icon is not running.
    bool balloon(const std::string& title, const std::string& text);
    // Removes the icon; returns within about 3 s even if the icon's
    // thread does not end.
    void stop();

    struct State;

private:
    std::shared_ptr<State> st_;
};

// For a second copy of the program: asks the running copy to show its
// window. False when no copy answers.
bool wake_existing();

}  // namespace tray_icon
