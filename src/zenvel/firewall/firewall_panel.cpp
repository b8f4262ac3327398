#include "zenvel/firewall/firewall_panel.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace zenvel {

namespace {

bool all_digits(const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Without an answer it is not known which firewall runs; the record says
// which system this is, so the row still words the button for it.
FwMsg failed_query(std::string why) {
    return {zv_core::system_status(std::move(why))};
}

// A change job reports exactly once whatever happens inside, so the busy
// state always ends.
FwSetMsg guarded(const std::function<zv_core::FwResult()>& change) {
    try {
        const zv_core::FwResult r = change();
        return {r.ok, r.message};
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return {false, "防火牆設定失敗"};
    }
}

}  // namespace

FirewallPanel::FirewallPanel(std::shared_ptr<Ops> ops, Jobs jobs) : ops_(std::move(ops)), jobs_(std::move(jobs)) {}

void FirewallPanel::query() {
    status_.reset();
    jobs_([ops = ops_]() -> FwAnswer {
        // A query that fails in any way still answers, with its reason, so
        // the row offers the button instead of waiting for ever.
        try {
            return FwMsg{ops->fw_status()};
        } catch (const std::exception& e) {
            return failed_query(e.what());
        } catch (...) {
            return failed_query("查詢失敗");
        }
    });
}

void FirewallPanel::answered(zv_core::FwStatus status) {
    status_ = std::move(status);
}

std::vector<int> FirewallPanel::ports_for(int port, bool wan, std::vector<int> running) const {
    running.insert(running.begin(), port);
    if (!wan && status_ && status_->error.empty())
        for (const auto& p : status_->ports)
            if (all_digits(p)) running.push_back(std::stoi(p));
    return zv_core::distinct_ports(std::move(running));
}

bool FirewallPanel::open(int port, bool wan, const std::vector<int>& ports) {
    if (busy_) return false;
    busy_ = true;
    jobs_([ops = ops_, port, wan, ports]() -> FwAnswer { return guarded([&] { return ops->fw_open(port, wan, ports); }); });
    return true;
}

bool FirewallPanel::close_wan() {
    if (busy_) return false;
    busy_ = true;
    jobs_([ops = ops_]() -> FwAnswer { return guarded([&] { return ops->fw_close(true); }); });
    return true;
}

}  // namespace zenvel
