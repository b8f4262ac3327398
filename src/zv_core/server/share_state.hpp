#pragma once
// What a DropServer shares with its connection threads. Connection threads
// may outlive the DropServer object (they end when their phone hangs up or
// the stop cuts them), so they hold this through a shared_ptr.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zv_core/server/browser_guard.hpp"
#include "zv_core/server/limits.hpp"
#include "zv_core/server/resumable_store.hpp"
#include "zv_core/server/server_events.hpp"
#include "zv_core/server/transfer_book.hpp"
#include "zv_core/thumbs/thumb_worker.hpp"

namespace zv_core {

namespace fs = std::filesystem;

using ClockFn = std::function<double()>;
using FreeSpaceFn = std::function<std::optional<std::uint64_t>(const fs::path&)>;

class ShareState {
public:
    // Thumbnails are kept in `thumb_cache` (see ThumbCache).
    ShareState(fs::path pool, std::string token, bool allow_delete, EventFn on_event, RecycleFn recycle,
               fs::path thumb_cache);

    std::string token() const;
    void set_token(std::string token);
    fs::path pool() const;
    void set_pool(fs::path pool);
    bool allow_delete() const { return allow_delete_.load(); }
    void set_allow_delete(bool allow) { allow_delete_.store(allow); }

    // Compares key with `token`, the pass code the request works with.
    // Wrong keys are counted per address and per kind of request (`site`);
    // ten within a minute refuse that address's requests of that kind,
    // even with the right key or cookie, until the oldest is a minute old.
    bool check_key(const std::string& ip, const std::string& key, const std::string& token, RequestSite site);
    // Whether one of the access cookies a request carries is `token`. A
    // cookie that is not counts as a wrong key, once per different value:
    // a page still open with a cookie of an earlier pass code sends that
    // same value with every request, a guesser a new one each time.
    bool check_cookie(const std::string& ip, const std::vector<std::string_view>& values, const std::string& token,
                      RequestSite site);
    void event(const ServerEvent& event) const;
    // Ends event delivery: once this returns, no callback runs or will run.
    void mute_events();
    bool recycle(const fs::path& path) const { return recycle_(path); }

    // Held around the final naming and rename of each upload.
    std::mutex lock;
    // Uploads waiting for the rest of their bytes.
    detail::ResumableStore resumables;
    // Uploads and downloads under way.
    TransferBook transfers;
    // Pictures of the pool's photos, made while the server runs.
    thumbs::ThumbWorker thumbs;

    // The seams below may be set at any time; each read sees a whole value.
    // Wall-clock seconds, for the wrong-key window.
    double now() const;
    void set_clock(ClockFn clock);
    // Free bytes of a folder's volume; no value when it cannot be read.
    std::optional<std::uint64_t> free_space(const fs::path& folder) const;
    void set_free_space(FreeSpaceFn free_space);
    // Taken by a server when it starts and by each connection when it opens.
    ConnectionLimits limits() const;
    void set_limits(ConnectionLimits limits);

private:
    mutable std::mutex values_mutex_;
    std::string token_;
    fs::path pool_;
    ClockFn clock_;
    FreeSpaceFn free_space_;
    ConnectionLimits limits_;
    std::atomic<bool> allow_delete_;
    RecycleFn recycle_;

    // Callbacks run under the shared side, so muting waits for the ones
    // already running.
    mutable std::shared_mutex sink_mutex_;
    EventFn on_event_;

    struct Failure {
        double at;
        std::size_t guess;  // a digest of a wrong cookie; 0 for a wrong key
    };
    using FailKey = std::pair<std::string, RequestSite>;
    // Whether an address's recent failures of one kind lock it out; those
    // older than the window are forgotten, and an address without any
    // leaves no entry behind.
    bool locked_out(const FailKey& key, double now);
    // The lock-out a new failure just brought about: the seconds until the
    // oldest failure leaves the window; none while below the limit.
    static std::optional<LockoutEvent> lockout_after(const FailKey& key, const std::vector<Failure>& failures,
                                                     double now);
    std::mutex fails_mutex_;
    std::map<FailKey, std::vector<Failure>> fails_;
};

}  // namespace zv_core
