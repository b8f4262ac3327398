// Start-up, the message queue, background jobs, saving and quitting.
#include "zenvel/app/zvapp.hpp"

#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "zenvel/platform/os_error.hpp"
#include "zenvel/platform/real_ops.hpp"
#include "zv_core/server/token.hpp"

namespace zenvel {

ZVApp::ZVApp(Ui& ui, std::shared_ptr<Ops> ops, AppOptions options)
    : ui_(ui),
      ops_(ops ? std::move(ops) : std::make_shared<RealOps>()),
      sync_(options.sync),
      clock_(options.clock ? std::move(options.clock) : Clock(wall_clock)),
      s_(zv_core::load_settings()),
      q_(std::make_shared<MessageQueue>()),
      // The sink runs on server threads and may outlive this controller: it
      // holds the queue, never the controller.
      shares_([q = q_](int sid, std::uint64_t serial, const zv_core::ServerEvent& event) {
          q->post(EvMsg{sid, serial, event});
      }),
      addresses_([ops = ops_](const std::string& channel) {
          return channel == "ppp" ? ops->ppp_ips() : ops->local_ips();
      }),
      firewall_(ops_, [this](std::function<FwAnswer()> job) {
          run_in_background([job = std::move(job)]() -> Message {
              return std::visit([](auto answer) -> Message { return answer; }, job());
          });
      }) {
    shares_.add(s_.pool, s_.token, s_.channel, s_.allow_delete, s_.port, {{"lan", s_.ip}, {"ppp", s_.ip_ppp}});
    ensure_share_pool(cur(), /*quiet=*/true);
    // The shares that were running when the program last quit come back
    // with their pools, ports and addresses.
    for (const zv_core::SavedShare& saved : s_.shares)
        if (!shares_.full())
            shares_.add(saved.pool, saved.token, saved.channel, saved.allow_delete, saved.port,
                        {{"lan", saved.ip}, {"ppp", saved.ip_ppp}});
    // Writes back what loading normalised (a new pass code, the default
    // pool), so share 1 has the same address on the next run.
    save();
    load_ips();
    for (const auto& sh : shares_)
        if (!addresses_.scanned(sh->channel)) load_ips(sh->channel);
    build_body();
    log_ready_ = true;
    if (options.tray)
        tray_ = ui_.start_tray([q = q_](TrayCommand command) {
            q->post(TrayMsg{command});
        });
    poll();
    if (s_.autostart)
        for (const auto& sh : shares_) start_share(*sh);
    refresh_ui();
    check_fw();
    ui_.start_timers();
}

ZVApp::~ZVApp() = default;

void ZVApp::poll() {
    while (auto message = q_->take()) handle(*message);
}

void ZVApp::pump() {
    if (modal_ > 0) return;  // the messages wait in the queue
    try {
        poll();
    } catch (const std::exception&) {
        // A handler that failed must not end the pump's chain; the
        // remaining messages are handled at the next pass.
    }
}

void ZVApp::each_second() {
    try {
        check_timers();
    } catch (const std::exception&) {
    }
    try {
        render_transfers();
    } catch (const std::exception&) {
    }
}

void ZVApp::each_five_seconds() {
    if (modal_ > 0) return;
    try {
        refresh_summary();
    } catch (const std::exception&) {
    }
    try {
        watch_ips();
    } catch (const std::exception&) {
    }
}

void ZVApp::handle(Message& message) {
    std::visit(
        [this](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, EvMsg>) {
                // A share closed meanwhile, or a later share that got its
                // number again, is not the share that raised the event.
                Share* sh = share(m.sid);
                if (sh && sh->serial == m.serial) on_event(*sh, m.event);
            } else if constexpr (std::is_same_v<M, FwMsg>) {
                firewall_.answered(std::move(m.status));
                refresh_ui();
            } else if constexpr (std::is_same_v<M, FwSetMsg>) {
                firewall_.changed();
                if (m.ok)
                    ui_.log("✅ " + m.message, LogTag::ok);
                else
                    ui_.log("✘ " + m.message, LogTag::err);
                check_fw();
            } else {
                on_tray(m.command);
            }
        },
        message);
}

void ZVApp::run_in_background(std::function<Message()> job) {
    if (!sync_) {
        try {
            std::thread([q = q_, job] { q->post(job()); }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: run it here rather than never report,
            // which would leave the firewall row busy for good.
        }
    }
    q_->post(job());
}

void ZVApp::save() {
    const std::error_code ec = zv_core::save_settings(s_);
    // Before the log exists there is nowhere to say it; the settings stay
    // in effect in memory.
    if (ec && log_ready_) ui_.log("設定存不起來：" + os_error_text(ec), LogTag::err);
}

void ZVApp::remember_running_shares() {
    s_.shares.clear();
    for (auto& sh : shares_)
        // A locked share ends with this run, as its lock promised.
        if (!sh->main && sh->running() && !sh->locked())
            s_.shares.push_back({sh->pool, sh->port(), sh->token, sh->channel, sh->allow_delete, sh->ip["lan"],
                                 sh->ip["ppp"]});
    save();
}

template <class T>
void ZVApp::set_setting(Share& sh, T Share::*field, T zv_core::Settings::*key, T value) {
    sh.*field = value;
    if (!sh.main) return;
    s_.*key = std::move(value);
    save();
}

template void ZVApp::set_setting<std::string>(Share&, std::string Share::*, std::string zv_core::Settings::*, std::string);
template void ZVApp::set_setting<bool>(Share&, bool Share::*, bool zv_core::Settings::*, bool);

void ZVApp::renew_token(Share& sh) {
    set_setting(sh, &Share::token, &zv_core::Settings::token, zv_core::new_token());
    sh.server.set_token(sh.token);
}

void ZVApp::quit() {
    remember_running_shares();
    for (auto& sh : shares_) {
        // A locked share 1 must not come back at the same address; an
        // unlocked one does, so phones can return after a restart.
        if (sh->main && sh->locked()) renew_token(*sh);
        sh->server.stop();
    }
    ui_.stop_timers();
    if (tray_) {
        ui_.stop_tray();
        tray_ = false;
    }
    ui_.end_loop();
}

}  // namespace zenvel
