#include "zv_core/server/drop_server.hpp"

#include <utility>

#include "zv_core/server/server.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/socket_leaf.hpp"

namespace zv_core {

DropServer::DropServer(fs::path pool, std::string token, bool allow_delete, EventFn on_event, RecycleFn recycle,
                       fs::path thumb_cache)
    : share_(std::make_shared<ShareState>(std::move(pool), std::move(token), allow_delete, std::move(on_event),
                                          std::move(recycle), std::move(thumb_cache))) {}

DropServer::~DropServer() {
    stop();
    share_->mute_events();
}

StartResult DropServer::start(const std::string& host, int port, int tries) {
    if (running()) return {port_, "分享已經在執行了"};
    platform::ignore_broken_pipe();
    std::error_code last_error;
    for (int p = port; p < port + tries; ++p) {
        auto server = detail::Server::listen(share_, host, p, last_error);
        if (!server) continue;
        httpd_ = std::move(server);
        port_ = httpd_->bound_port();
        share_->thumbs.start();
        thread_ = std::thread([server = httpd_.get()] { server->run(); });
        return {port_, {}};
    }
    return {0, "埠 " + std::to_string(port) + "～" + std::to_string(port + tries - 1) +
                   " 都被別的程式用掉了（" + last_error.message() + "）"};
}

int DropServer::stop() {
    const std::unique_ptr<detail::Server> server = std::exchange(httpd_, nullptr);
    if (!server) return 0;
    const int open = server->connections().begin_closing();
    server->request_stop();
    if (thread_.joinable()) thread_.join();
    server->close_listener();
    server->connections().kill_all();
    // Requests still waiting for a picture hear that none comes.
    share_->thumbs.stop();
    return open;
}

bool DropServer::running() const {
    return httpd_ != nullptr;
}

std::string DropServer::token() const {
    return share_->token();
}

void DropServer::set_token(std::string token) {
    share_->set_token(token);
    // Whoever held the old pass code keeps nothing: not a connection, not
    // an upload waiting to go on.
    if (httpd_) httpd_->connections().retoken(token);
    share_->resumables.sweep(token, share_->now());
}

fs::path DropServer::pool() const {
    return share_->pool();
}

void DropServer::set_pool(fs::path pool) {
    share_->set_pool(std::move(pool));
}

bool DropServer::allow_delete() const {
    return share_->allow_delete();
}

void DropServer::set_allow_delete(bool allow) {
    share_->set_allow_delete(allow);
}

std::vector<TransferInfo> DropServer::transfers() const {
    return share_->transfers.snapshot();
}

bool DropServer::check_key(const std::string& ip, const std::string& key) {
    return share_->check_key(ip, key, share_->token(), RequestSite::direct);
}

void DropServer::event(const ServerEvent& event) {
    share_->event(event);
}

void DropServer::set_clock(std::function<double()> clock) {
    share_->set_clock(std::move(clock));
}

void DropServer::set_free_space(std::function<std::optional<std::uint64_t>(const fs::path&)> free_space) {
    share_->set_free_space(std::move(free_space));
}

void DropServer::set_limits(ConnectionLimits limits) {
    share_->set_limits(limits);
}

}  // namespace zv_core
