#pragma once
// For what other threads finish in their own time (a connection thread
// ending, bytes reaching a part file): tests wait for the state instead of
// sleeping a fixed time.

#include <chrono>
#include <functional>
#include <thread>

namespace zv_test {

// Checks `done` every 10 ms for up to `limit`; true once it holds.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

}  // namespace zv_test
