#pragma once
// The desktop program's window, dialogs and timers as the controller sees
// them. The top-level window is set up here (zoom, scaling, title, size);
// its content is built and refreshed from the controller's records.

#include <QTimer>
#include <QWidget>
#include <memory>

#include "zenvel/qt/body.hpp"
#include "zenvel/qt/controls.hpp"
#include "zenvel/tray/tray_view.hpp"
#include "zenvel/view/ui.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

// The top-level window; its close button goes to the controller.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    std::function<void()> on_close;

protected:
    void closeEvent(QCloseEvent* event) override;
};

class Shell : public zenvel::Ui {
public:
    // Start-up up to the window's size: the stored zoom, the screen scale,
    // the title, the colours, the size and the minimum size.
    Shell();
    ~Shell() override;

    // Makes the controller on this window and shows it.
    zenvel::ZVApp& start(std::shared_ptr<zenvel::Ops> ops, zenvel::AppOptions options);

    MainWindow& window() { return window_; }
    Controls& controls() { return c_; }
    // The zoom buttons: nothing happens at the zoom's limits.
    void zoom_by(double delta);
    // Back to the user's zoom of 1.0; a small screen's fit stays.
    void zoom_reset();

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

private:
    zenvel::ZVApp& app();
    void add_shortcuts();

    MainWindow window_;
    QWidget* page_;    // inside the window's scroll area; holds the body
    QWidget* footer_;  // below the scroll area; holds the footer row
    QTimer pump_timer_, second_timer_, five_second_timer_;
    Controls c_;
    zenvel::TrayView tray_;
    // Last, so it goes first: its shares stop while the window still exists.
    std::unique_ptr<zenvel::ZVApp> app_;
};

}  // namespace zenvel_qt
