#pragma once
// The desktop program's controller: one object on the GUI thread that owns
// the settings, every share with its server, the address lists and the
// firewall status. It reaches the system only through Ops and its views only
// through Ui; other threads reach it only through its message queue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zenvel/view/app_title.hpp"
#include "zenvel/view/clock_text.hpp"
#include "zenvel/addresses/address_book.hpp"
#include "zenvel/firewall/firewall_panel.hpp"
#include "zenvel/app/message_queue.hpp"
#include "zenvel/platform/ops.hpp"
#include "zenvel/shares/share.hpp"
#include "zenvel/shares/share_list.hpp"
#include "zenvel/view/ui.hpp"
#include "zenvel/view/view.hpp"
#include "zenvel/view/transfer_lines.hpp"
#include "zenvel/view/window_views.hpp"
#include "zv_core/settings/settings.hpp"

namespace zenvel {


struct AppOptions {
    // Background jobs run at once on the calling thread, so a test drives
    // the controller step by step without a main loop.
    bool sync = false;
    bool tray = true;
    Clock clock = wall_clock;
};

class ZVApp {
public:
    // Everything of start-up that is not the window's own: settings, share 1,
    // addresses, the first build, the icon, autostart, the firewall query.
    ZVApp(Ui& ui, std::shared_ptr<Ops> ops = nullptr, AppOptions options = {});
    ~ZVApp();
    ZVApp(const ZVApp&) = delete;
    ZVApp& operator=(const ZVApp&) = delete;

    // --- main loop --------------------------------------------------------
    // Handles every queued message, also those posted meanwhile.
    void poll();
    // The timer bodies: 150 ms, 1 s and 5 s. They never throw, so a failing
    // step never ends a timer's chain. While a dialog of the controller is
    // open, the pump and the 5 s timer wait for it to close; deadlines are
    // still checked, so no address outlives its time.
    void pump();
    void each_second();
    void each_five_seconds();
    // Renews a locked share 1's pass code, stops every server, the timers
    // and the icon, and ends the main loop.
    void quit();
    // What the user's own ways out call (the exit button, the icon's
    // entry, Ctrl+Q, the close button without the icon): asks first while
    // phones move files, then quits.
    void request_quit();

    // --- shares -----------------------------------------------------------
    Share* new_share(std::optional<std::string> pool = std::nullopt);
    void close_share(Share* sh = nullptr, bool confirm = true);
    void switch_(Share& sh);
    bool start_share(Share& sh);
    bool start_server();
    void stop_share(Share& sh, const std::string& why = "", bool rebuild_window = true);
    void stop_server();
    void stop_all();
    void toggle_server();
    void copy_url();
    // Puts the whole of the latest text a phone sent to the shown share on
    // the clipboard, when there is one.
    void copy_text();
    void new_url(bool confirm = true);
    Share* share(int sid);
    Share& cur() const { return shares_.current(); }
    const ShareList::Shares& shares() const { return shares_.all(); }

    // --- auto-stop lock ---------------------------------------------------
    bool set_timer(std::optional<int> minutes, std::optional<double> until = std::nullopt, bool confirm = true);
    // The "設定並鎖定" button with the timer menu's label.
    void on_timer_btn(const std::string& label);
    void check_timers();

    // --- addresses --------------------------------------------------------
    void load_ips(std::optional<std::string> channel = std::nullopt);
    std::string sel_ip(const Share& sh) const;
    const zv_core::IpRecord* cur_ip() const;
    const std::vector<zv_core::IpRecord>& ips() const;
    std::string url(const Share& sh) const;
    void set_channel(const std::string& channel);
    void pick_ip(const std::string& label);
    void reload_ips();
    bool watch_ips();

    // --- firewall ---------------------------------------------------------
    void check_fw();
    void open_fw(bool confirm = true);
    void close_wan();
    const std::optional<zv_core::FwStatus>& fw() const { return firewall_.status(); }
    bool fw_busy() const { return firewall_.busy(); }

    // --- pool folder ------------------------------------------------------
    void set_pool(const std::string& path);
    void change_pool();
    void reset_pool();
    void open_pool();
    void refresh_summary();

    // --- window -----------------------------------------------------------
    void refresh_ui();
    // A check box changed by the user.
    void toggle_option(Option option, bool value);
    // The window's zoom buttons changed the zoom: kept for the next run,
    // and every control is built again at the new size.
    void zoomed(double zoom);
    // The window builds every control again, as after a move to a screen
    // of another scale; the settings stay as they are.
    void rebuild();

    // The records the views apply.
    BodyView body_view() const;
    RefreshView refresh_view() const;
    TimerView timer_view() const;
    SummaryView summary_view() const;
    FwView fw_view() const;
    IconView icon_view() const;

    // --- notification area ------------------------------------------------
    bool hidden();
    void show();
    // The window's close button: hides it to the icon while sharing goes
    // on, or quits.
    void on_close();
    bool tray() const { return tray_; }
    bool told_tray() const { return told_tray_; }

    const zv_core::Settings& settings() const { return s_; }

private:
    void handle(Message& message);
    void on_tray(TrayCommand command);
    // The icon's start/stop: stops every running share, and starts again
    // just those it stopped (the window's share when there are none).
    void toggle_all();
    // Gives the balloon's text.
    std::string start_tray_stopped();
    void on_event(Share& sh, const zv_core::ServerEvent& event);
    void on_event(Share& sh, const zv_core::VisitEvent& e);
    void on_event(Share& sh, const zv_core::UploadEvent& e);
    void on_event(Share& sh, const zv_core::DownloadEvent& e);
    void on_event(Share& sh, const zv_core::DeleteEvent& e);
    void on_event(Share& sh, const zv_core::ErrorEvent& e);
    void on_event(Share& sh, const zv_core::LockoutEvent& e);
    void on_event(Share& sh, const zv_core::TextEvent& e);
    // An activity-log line, named with its share while there are several.
    void slog(const Share& sh, const std::string& text, LogTag tag = LogTag::dim);
    // Refuses every change to the current share while it is locked, with a
    // line that says until when; true when it refused.
    bool refuse_locked();
    std::vector<int> fw_ports(int port, bool wan) const;
    bool ensure_share_pool(Share& sh, bool quiet = false);
    // Asks before a folder that another share already offers (it, or one
    // inside or above it) is shared again; true when none does or the user
    // goes ahead.
    bool may_share_again(const std::string& path, const Share* except);
    void render_timer();
    void render_fw();
    // The transfers under way on a share, named with their phones.
    std::vector<LiveTransfer> live_transfers(const Share& sh) const;
    // Shows the current share's transfers and the icon's tooltip when they
    // changed.
    void render_transfers();
    // Asks before an action cuts the share's transfers: that question
    // while any run, else `otherwise` (none when empty). True when nothing
    // was asked or the user agreed.
    bool may_cut(const Share& sh, const std::string& title, const std::string& otherwise = "");
    void update_tray();
    WindowFacts window_facts() const;
    // "設定檔：" and the settings file's path.
    static std::string settings_file_text();
    // Runs a job that reports with exactly one message, on a thread of its
    // own (inline in sync mode). The job gets copies of what it needs and
    // never touches the controller.
    void run_in_background(std::function<Message()> job);
    void save();
    // Keeps the running shares besides share 1 in the settings, so the next
    // run starts them again.
    void remember_running_shares();
    // Sets a share's field; for share 1 also the setting of the same name,
    // then saves.
    template <class T>
    void set_setting(Share& sh, T Share::*field, T zv_core::Settings::*key, T value);
    void renew_token(Share& sh);
    // Each share keeps its address on the channel, or takes the first.
    void keep_addresses(const std::string& channel);
    void set_ip(Share& sh, const std::string& channel, const std::string& address);
    void build_body();
    // Runs one of the controller's dialogs. A toolkit keeps its event loop,
    // and so its timers, running while a dialog is open; messages must not
    // be handled in the middle of the operation that asked.
    template <class Dialog>
    auto modal(Dialog&& dialog) {
        struct Open {
            int& depth;
            explicit Open(int& d) : depth(++d) {}
            ~Open() { --depth; }
        } open{modal_};
        return dialog();
    }

    Ui& ui_;
    std::shared_ptr<Ops> ops_;
    bool sync_;
    Clock clock_;
    bool tray_ = false;
    bool told_tray_ = false;
    bool log_ready_ = false;
    int modal_ = 0;  // dialogs of the controller open now
    zv_core::Settings s_;
    std::shared_ptr<MessageQueue> q_;
    ShareList shares_;
    AddressBook addresses_;
    FirewallPanel firewall_;
    std::vector<int> tab_sids_;  // shares that have a tab in the current build
    std::vector<std::uint64_t> tray_stopped_;  // serials of the shares the icon's stop stopped
    TransfersView shown_transfers_;
    std::optional<IconView> shown_icon_;
};

}  // namespace zenvel
