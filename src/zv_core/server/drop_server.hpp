#pragma once
// One share's HTTP server over one pool folder, protected by one pass code.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "zv_core/server/limits.hpp"
#include "zv_core/server/server_events.hpp"
#include "zv_core/server/transfer_book.hpp"
#include "zv_core/thumbs/cache_dir.hpp"

namespace zv_core {

namespace fs = std::filesystem;

struct StartResult {
    int port = 0;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

class ShareState;
namespace detail {
class Server;
}

// Called from one thread (the program's GUI thread), never from an event
// callback.
//
// Events: `on_event` is called on connection threads. It can still be
// called after stop() returns, since a cut upload cleans up and reports its
// `err` on its own thread afterwards; whatever the callback uses must stay
// alive by the callback's own means until the DropServer is destroyed. The
// destructor ends delivery: once it returns, no callback runs or will run.
class DropServer {
public:
    // Thumbnails of the pool's photos are kept in `thumb_cache`; with an
    // empty path, or one that cannot be made, they are made but not kept.
    DropServer(fs::path pool, std::string token, bool allow_delete = false, EventFn on_event = {},
               RecycleFn recycle = {}, fs::path thumb_cache = thumbs::cache_dir());
    ~DropServer();
    DropServer(const DropServer&) = delete;
    DropServer& operator=(const DropServer&) = delete;

    // Binds the first free port of port .. port + tries - 1 and serves it.
    // Refused (with an error, nothing changed) while the server runs.
    StartResult start(const std::string& host = "0.0.0.0", int port = DEFAULT_PORT, int tries = 20);
    // Closes the port and cuts every open connection; gives how many were
    // open when the stop began. Returns without waiting for the cut
    // connections' threads to end, but only once a thumbnail under way is
    // finished.
    int stop();
    bool running() const;
    // The port actually bound; the last one after a stop; 0 before any.
    int port() const { return port_; }

    // Read afresh by every request, so a change applies from the next one.
    // A new pass code also cuts the connections that showed the old one and
    // drops the uploads begun under it, with their part files.
    std::string token() const;
    void set_token(std::string token);
    fs::path pool() const;
    void set_pool(fs::path pool);
    bool allow_delete() const;
    void set_allow_delete(bool allow);

    bool check_key(const std::string& ip, const std::string& key);
    // The uploads and downloads under way, oldest first.
    std::vector<TransferInfo> transfers() const;
    void event(const ServerEvent& event);

    // Seams, safe to set at any time. The clock gives wall-clock seconds;
    // free_space gives the free bytes of a folder's volume; limits apply to
    // connections accepted after the next start.
    void set_clock(std::function<double()> clock);
    void set_free_space(std::function<std::optional<std::uint64_t>(const fs::path&)> free_space);
    void set_limits(ConnectionLimits limits);

private:
    std::shared_ptr<ShareState> share_;
    std::unique_ptr<detail::Server> httpd_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace zv_core
