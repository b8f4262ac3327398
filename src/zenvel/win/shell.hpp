#pragma once
// The desktop program's window, dialogs and timers on Win32 as the
// controller sees them. The top-level window holds one child, the page,
// which holds every control and scrolls when the window is lower than the
// content; the page paints the cards and the headings' rules around them.

#include <windows.h>

#include <functional>
#include <memory>

#include "zenvel/tray/tray_view.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zenvel/view/ui.hpp"
#include "zenvel/win/controls.hpp"

namespace zenvel_win {

// The top-level window's class: tests and tools find the window by it.
inline constexpr wchar_t WINDOW_CLASS[] = L"OsterlinZenvelPCWindow";

class Shell : public zenvel::Ui {
public:
    // Start-up up to the window's size: the stored zoom, the screen's
    // scale, the title, the icon, the colours and the size.
    Shell();
    ~Shell() override;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Makes the controller on this window and shows it.
    zenvel::ZVApp& start(std::shared_ptr<zenvel::Ops> ops, zenvel::AppOptions options);
    HWND window() const { return window_; }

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
    bool hidden() override;
    void show() override;
    void withdraw() override;
    bool start_tray(zenvel::TrayFn on_command) override;
    void set_icon(const zenvel::IconView& icon) override;
    void balloon(const std::string& title, const std::string& text) override;
    void stop_tray() override;
    void start_timers() override;
    void stop_timers() override;
    void end_loop() override;

    // A move to a screen of another scale (WM_DPICHANGED): every control
    // built again at the new size, the window at the size Windows suggests.
    void dpi_changed(int dpi, const RECT& suggested);
    // Scrolls the focused control into view, after the keyboard moved the
    // focus (Tab, arrows).
    void reveal_focus();

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK page_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT on_window(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT on_page(UINT msg, WPARAM wp, LPARAM lp);
    // A control's command, handled after the control's own message is done.
    void on_command(int id, int code, bool checked);
    void on_timer(UINT_PTR id);
    LRESULT guarded(const std::function<LRESULT()>& handle);
    // The control that had the keyboard, or the run button.
    void restore_focus();
    void zoom_by(double delta);
    zenvel::ZVApp& app() { return *app_; }

    // Lays the content out at the window's width and sets the scroll range.
    void relayout();
    void scroll_to(int position);
    void paint_page();
    // The window's size at the current scale, centred on its screen the
    // first time, kept on it after a zoom.
    void fit_window(bool centre);

    HWND window_ = nullptr;
    HWND page_ = nullptr;
    HWND log_ = nullptr;  // kept through every build
    Controls c_;
    zenvel::QrView qr_;
    int scroll_ = 0;
    int content_h_ = 0;
    bool laying_out_ = false;
    int focus_role_ = 0;  // the focused control's role while the window is inactive
    double built_factor_ = 0;  // the scale the fonts were made for
    zenvel::TrayView tray_;
    // Last, so it goes first: its shares stop while the window still exists.
    std::unique_ptr<zenvel::ZVApp> app_;
};

}  // namespace zenvel_win
