#include "zv_core/server/share_state.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "zv_core/pool/pool.hpp"
#include "zv_core/server/token.hpp"

namespace zv_core {

namespace {

constexpr double kFailWindow = 60.0;  // seconds
constexpr std::size_t kFailsAllowed = 10;

double wall_clock_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::uint64_t> volume_free_space(const fs::path& folder) {
    std::error_code ec;
    const auto info = fs::space(folder, ec);
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return info.available;
}

}  // namespace

ShareState::ShareState(fs::path pool, std::string token, bool allow_delete, EventFn on_event, RecycleFn recycle,
                       fs::path thumb_cache)
    : thumbs(std::move(thumb_cache)),
      token_(std::move(token)),
      pool_(std::move(pool)),
      clock_(wall_clock_seconds),
      free_space_(volume_free_space),
      allow_delete_(allow_delete),
      recycle_(recycle ? std::move(recycle) : RecycleFn(to_recycle_bin)),
      on_event_(std::move(on_event)) {}

std::string ShareState::token() const {
    std::lock_guard guard(values_mutex_);
    return token_;
}

void ShareState::set_token(std::string token) {
    std::lock_guard guard(values_mutex_);
    token_ = std::move(token);
}

fs::path ShareState::pool() const {
    std::lock_guard guard(values_mutex_);
    return pool_;
}

void ShareState::set_pool(fs::path pool) {
    std::lock_guard guard(values_mutex_);
    pool_ = std::move(pool);
}

double ShareState::now() const {
    ClockFn clock;
    {
        std::lock_guard guard(values_mutex_);
        clock = clock_;
    }
    return clock();
}

void ShareState::set_clock(ClockFn clock) {
    std::lock_guard guard(values_mutex_);
    clock_ = std::move(clock);
}

std::optional<std::uint64_t> ShareState::free_space(const fs::path& folder) const {
    FreeSpaceFn free_space;
    {
        std::lock_guard guard(values_mutex_);
        free_space = free_space_;
    }
    return free_space(folder);
}

void ShareState::set_free_space(FreeSpaceFn free_space) {
    std::lock_guard guard(values_mutex_);
    free_space_ = std::move(free_space);
}

ConnectionLimits ShareState::limits() const {
    std::lock_guard guard(values_mutex_);
    return limits_;
}

void ShareState::set_limits(ConnectionLimits limits) {
    std::lock_guard guard(values_mutex_);
    limits_ = limits;
}

bool ShareState::locked_out(const FailKey& key, double now) {
    const auto it = fails_.find(key);
    if (it == fails_.end()) return false;
    std::erase_if(it->second, [now](const Failure& f) { return !(now - f.at < kFailWindow); });
    if (it->second.empty()) {
        fails_.erase(it);
        return false;
    }
    return it->second.size() >= kFailsAllowed;
}

std::optional<LockoutEvent> ShareState::lockout_after(const FailKey& key, const std::vector<Failure>& failures,
                                                      double now) {
    if (failures.size() != kFailsAllowed) return std::nullopt;
    const double left = failures.front().at + kFailWindow - now;
    return LockoutEvent{key.first, std::max(1, static_cast<int>(std::ceil(left))), key.second == RequestSite::foreign};
}

bool ShareState::check_key(const std::string& ip, const std::string& key, const std::string& token,
                           RequestSite site) {
    std::optional<LockoutEvent> lockout;
    {
        std::lock_guard guard(fails_mutex_);
        const FailKey who{ip, site};
        const double now = this->now();
        if (locked_out(who, now)) return false;
        if (same_secret(token, key)) return true;
        auto& failures = fails_[who];
        failures.push_back({now, 0});
        lockout = lockout_after(who, failures, now);
    }
    event(ErrorEvent{ip, "有裝置用錯的通行碼連進來（舊的 QR Code？）"});
    if (lockout) event(*lockout);
    return false;
}

bool ShareState::check_cookie(const std::string& ip, const std::vector<std::string_view>& values,
                              const std::string& token, RequestSite site) {
    if (values.empty()) return false;
    // Every value is compared, so the time taken does not tell which came
    // close.
    bool matched = false;
    for (const std::string_view value : values) matched |= same_secret(token, value);
    std::optional<LockoutEvent> lockout;
    {
        std::lock_guard guard(fails_mutex_);
        const FailKey who{ip, site};
        const double now = this->now();
        if (locked_out(who, now)) return false;
        if (matched) return true;
        auto& failures = fails_[who];
        for (const std::string_view value : values) {
            // Never 0, which marks a wrong key.
            const std::size_t guess = std::hash<std::string_view>{}(value) | 1;
            const bool known = std::any_of(failures.begin(), failures.end(),
                                           [guess](const Failure& f) { return f.guess == guess; });
            if (!known && failures.size() < kFailsAllowed) {
                failures.push_back({now, guess});
                lockout = lockout_after(who, failures, now);
            }
        }
    }
    if (lockout) event(*lockout);
    return false;
}

void ShareState::event(const ServerEvent& event) const {
    std::shared_lock guard(sink_mutex_);
    if (!on_event_) return;
    try {
        on_event_(event);
    } catch (...) {
        // A failing receiver must not break the phone's request.
    }
}

void ShareState::mute_events() {
    std::unique_lock guard(sink_mutex_);
    on_event_ = nullptr;
}

}  // namespace zv_core
