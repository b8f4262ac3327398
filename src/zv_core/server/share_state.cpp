#include "zv_core/server/share_state.hpp"

#include <algorithm>
#include <chrono>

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

ShareState::ShareState(fs::path pool, std::string token, bool allow_delete, EventFn on_event, RecycleFn recycle)
    : clock(wall_clock_seconds),
      free_space(volume_free_space),
      token_(std::move(token)),
      pool_(std::move(pool)),
      allow_delete_(allow_delete),
      on_event_(std::move(on_event)),
      recycle_(recycle ? std::move(recycle) : RecycleFn(to_recycle_bin)) {}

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

bool ShareState::check_key(const std::string& ip, const std::string& key) {
    {
        std::lock_guard guard(fails_mutex_);
        const double now = clock();
        auto& times = _fails[ip];
        std::erase_if(times, [now](double t) { return !(now - t < kFailWindow); });
        if (times.size() >= kFailsAllowed) return false;
        if (same_secret(token(), key)) return true;
        times.push_back(now);
    }
    event("err", {{"ip", ip}, {"msg", "有裝置用錯的通行碼連進來（舊的 QR Code？）"}});
    return false;
}

void ShareState::event(const std::string& kind, EventInfo fields) const {
    if (!on_event_) return;
    try {
        on_event_(kind, fields);
    } catch (...) {
        // A failing receiver must not break the phone's request.
    }
}

}  // namespace zv_core
