#pragma once
// A running share over a sandbox pool on 127.0.0.1, with its events
// recorded, for tests through real sockets.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_client.hpp"
#include "temp_dir.hpp"
#include <nlohmann/json.hpp>

#include "zv_core/server/drop_server.hpp"

namespace zv_test {

// An event as its kind and fields, which tables of cases compare easily.
struct Event {
    std::string kind;
    nlohmann::ordered_json info;
};

// Events arrive on connection threads; tests wait for them instead of
// sleeping.
class EventLog {
public:
    void add(const zv_core::ServerEvent& event);
    std::vector<Event> all() const;
    std::vector<Event> of_kind(const std::string& kind) const;
    // Waits (a few seconds at most) until `count` events of the kind arrived.
    std::optional<Event> wait_for(const std::string& kind, std::size_t count = 1);
    zv_core::EventFn receiver();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

struct ShareFixture {
    explicit ShareFixture(bool allow_delete = false, zv_core::RecycleFn recycle = {},
                          zv_core::ConnectionLimits limits = {});

    using Fields = std::vector<std::pair<std::string, std::string>>;
    Fields with_cookie(Fields extra = {}) const;
    // One request on its own connection, with the access cookie.
    Response get(std::string_view target, Fields extra = {}) const;
    Response call(std::string_view method, std::string_view target, std::string_view body = {},
                  Fields extra = {}) const;

    TempDir dir;
    fs::path pool;
    // Beside the pool, never the user's own cache.
    fs::path thumb_cache;
    std::string token = "Tok3n-Secret";
    EventLog events;
    zv_core::DropServer server;
    int port = 0;
};

}  // namespace zv_test
