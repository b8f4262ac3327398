#pragma once
// The icon's callback as a test sees it: every event recorded, waited for
// across threads.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tray_icon/tray.hpp"

namespace zv_test {

class TrayEvents {
public:
    using Event = tray_icon::Event;

    tray_icon::EventFn callback() {
        return [this](const Event& event) {
            std::lock_guard<std::mutex> guard(m_);
            got_.push_back(event);
            cv_.notify_all();
        };
    }
    // Waits until `n` events have arrived; returns what arrived by then.
    std::vector<Event> wait_for(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> guard(m_);
        cv_.wait_for(guard, limit, [&] { return got_.size() >= n; });
        return got_;
    }
    std::vector<Event> events() {
        std::lock_guard<std::mutex> guard(m_);
        return got_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Event> got_;
};

}  // namespace zv_test
