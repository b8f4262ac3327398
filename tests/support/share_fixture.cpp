#include "share_fixture.hpp"

#include <chrono>
#include <stdexcept>

namespace zv_test {

void EventLog::add(const zv_core::ServerEvent& event) {
    {
        std::lock_guard guard(mutex_);
        events_.push_back({std::string(zv_core::event_kind(event)), zv_core::event_fields(event)});
    }
    changed_.notify_all();
}

std::vector<Event> EventLog::all() const {
    std::lock_guard guard(mutex_);
    return events_;
}

std::vector<Event> EventLog::of_kind(const std::string& kind) const {
    std::vector<Event> out;
    for (const auto& e : all())
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::optional<Event> EventLog::wait_for(const std::string& kind, std::size_t count) {
    std::unique_lock lock(mutex_);
    std::optional<Event> found;
    changed_.wait_for(lock, std::chrono::seconds(10), [&] {
        std::size_t seen = 0;
        for (const auto& e : events_)
            if (e.kind == kind && ++seen == count) found = e;
        return found.has_value();
    });
    return found;
}

zv_core::EventFn EventLog::receiver() {
    return [this](const zv_core::ServerEvent& event) { add(event); };
}

ShareFixture::ShareFixture(bool allow_delete, zv_core::RecycleFn recycle, zv_core::ConnectionLimits limits)
    : pool(dir / "pool"),
      thumb_cache(dir / "thumb-cache"),
      server((fs::create_directories(pool), pool), token, allow_delete, events.receiver(), std::move(recycle),
             thumb_cache) {
    server.set_limits(limits);
    const auto started = server.start("127.0.0.1", 0, 1);
    if (!started.ok()) throw std::runtime_error(started.error);
    port = started.port;
}

ShareFixture::Fields ShareFixture::with_cookie(Fields extra) const {
    extra.emplace_back("Cookie", "zv=" + server.token());
    return extra;
}

Response ShareFixture::get(std::string_view target, Fields extra) const {
    return request(port, "GET", target, with_cookie(std::move(extra)));
}

Response ShareFixture::call(std::string_view method, std::string_view target, std::string_view body,
                            Fields extra) const {
    return request(port, method, target, with_cookie(std::move(extra)), body);
}

}  // namespace zv_test
