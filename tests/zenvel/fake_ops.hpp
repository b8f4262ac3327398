#pragma once
// The system operations as a test scripts them: address lists, a firewall
// status, recorded firewall changes with their answers, folder dialogs and
// the folder opener. Firewall calls may come from job threads.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zenvel/platform/ops.hpp"

namespace zv_test {

struct FwOpenCall {
    int port = 0;
    bool wan = false;
    std::vector<int> ports;
    bool operator==(const FwOpenCall&) const = default;
};

class FakeOps : public zenvel::Ops {
public:
    ~FakeOps() override;

    std::vector<zv_core::IpRecord> local_ips() override;
    std::vector<zv_core::IpRecord> ppp_ips() override;
    zv_core::FwStatus fw_status() override;
    zv_core::FwResult fw_open(int port, bool wan, const std::vector<int>& ports) override;
    zv_core::FwResult fw_close(bool wan) override;
    std::string ask_dir(const std::string& start) override;
    std::optional<std::string> open_folder(const std::string& path) override;
    std::string host() override { return "127.0.0.1"; }

    // What the next calls answer. A scan or status that throws stands for a
    // failing system call.
    std::vector<zv_core::IpRecord> lan, ppp;
    bool scan_throws = false;
    zv_core::FwStatus status;
    bool status_throws = false;
    zv_core::FwResult change_result{true, "防火牆已開放"};
    bool change_throws = false;
    std::vector<std::string> dir_answers;  // answered in order, then ""
    std::optional<std::string> open_error;

    // Firewall changes wait while the gate is closed, so a test can act
    // while a job runs.
    void close_gate();
    void open_gate();
    // Called by the destructor: tells a test that the last holder let go.
    std::function<void()> on_destroyed;

    std::vector<FwOpenCall> opens() const;
    std::vector<bool> closes() const;
    int status_calls() const;
    std::vector<std::string> dir_starts;
    std::vector<std::string> opened_folders;

private:
    void wait_gate();

    mutable std::mutex mutex_;
    std::condition_variable gate_changed_;
    bool gate_closed_ = false;
    std::vector<FwOpenCall> opens_;
    std::vector<bool> closes_;
    int status_calls_ = 0;
};

}  // namespace zv_test
