#pragma once
// What a DropServer shares with its connection threads. Connection threads
// may outlive the DropServer object (they end when their phone hangs up or
// the stop cuts them), so they hold this through a shared_ptr.

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "zv_core/server/server_events.hpp"

namespace zv_core {

namespace fs = std::filesystem;

class ShareState {
public:
    ShareState(fs::path pool, std::string token, bool allow_delete, EventFn on_event, RecycleFn recycle);

    std::string token() const;
    void set_token(std::string token);
    fs::path pool() const;
    void set_pool(fs::path pool);
    bool allow_delete() const { return allow_delete_.load(); }
    void set_allow_delete(bool allow) { allow_delete_.store(allow); }

    bool check_key(const std::string& ip, const std::string& key);
    void event(const std::string& kind, EventInfo fields) const;
    bool recycle(const fs::path& path) const { return recycle_(path); }

    // Held around the final naming and rename of each upload.
    std::mutex lock;

    // Wall-clock seconds, for the wrong-key window.
    std::function<double()> clock;
    // Free bytes of a folder's volume; no value when it cannot be read.
    std::function<std::optional<std::uint64_t>(const fs::path&)> free_space;

private:
    mutable std::mutex values_mutex_;
    std::string token_;
    fs::path pool_;
    std::atomic<bool> allow_delete_;
    EventFn on_event_;
    RecycleFn recycle_;

    std::mutex fails_mutex_;
    std::map<std::string, std::vector<double>> _fails;
};

}  // namespace zv_core
