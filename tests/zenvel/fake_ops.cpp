/*
 * Answers system calls from public fields that a test fills in, and records what was asked.
 * Firewall calls may arrive on job threads, so their records and counters sit behind one mutex and
 * are read through accessors that return copies. Firewall changes first wait at a gate, while
 * status queries pass it freely.
 */
#include "fake_ops.hpp"

#include <stdexcept>

namespace zv_test {

FakeOps::~FakeOps() {
    if (on_destroyed) on_destroyed();
}

std::vector<zv_core::IpRecord> FakeOps::local_ips() {
    if (scan_throws) throw std::runtime_error("adapters unreadable");
    return lan;
}

std::vector<zv_core::IpRecord> FakeOps::ppp_ips() {
    if (scan_throws) throw std::runtime_error("adapters unreadable");
    return ppp;
}

zv_core::FwStatus FakeOps::fw_status() {
    std::lock_guard guard(mutex_);
    ++status_calls_;
    if (status_throws) throw std::runtime_error("status query crashed");
    return status;
}

void FakeOps::wait_gate() {
    std::unique_lock lock(mutex_);
    gate_changed_.wait(lock, [this] { return !gate_closed_; });
}

zv_core::FwResult FakeOps::fw_open(int port, bool wan, const std::vector<int>& ports) {
    // Waits before locking: `wait_gate()` takes the same non-recursive mutex, so the other order
    // would deadlock.
    wait_gate();
    std::lock_guard guard(mutex_);
    // Recorded before the throw, so a crashing change still counts as a call.
    opens_.push_back({port, wan, ports});
    if (change_throws) throw std::runtime_error("script crashed");
    return change_result;
}

zv_core::FwResult FakeOps::fw_close(bool wan) {
    wait_gate();
    std::lock_guard guard(mutex_);
    closes_.push_back(wan);
    if (change_throws) throw std::runtime_error("script crashed");
    return change_result;
}

std::string FakeOps::ask_dir(const std::string& start) {
    dir_starts.push_back(start);
    // An empty script gives an empty path.
    if (dir_answers.empty()) return {};
    std::string answer = dir_answers.front();
    dir_answers.erase(dir_answers.begin());
    return answer;
}

std::optional<std::string> FakeOps::open_folder(const std::string& path) {
    opened_folders.push_back(path);
    return open_error;
}

void FakeOps::close_gate() {
    std::lock_guard guard(mutex_);
    gate_closed_ = true;
}

void FakeOps::open_gate() {
    // Notified under the lock: the released job may drop the last reference
    // to this object as soon as it runs.
    std::lock_guard guard(mutex_);
    gate_closed_ = false;
    gate_changed_.notify_all();
}

std::vector<FwOpenCall> FakeOps::opens() const {
    std::lock_guard guard(mutex_);
    return opens_;
}

std::vector<bool> FakeOps::closes() const {
    std::lock_guard guard(mutex_);
    return closes_;
}

int FakeOps::status_calls() const {
    std::lock_guard guard(mutex_);
    return status_calls_;
}

}  // namespace zv_test
