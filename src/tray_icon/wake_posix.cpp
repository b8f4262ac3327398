#include "tray_icon/wake_posix.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "tray_icon/tray.hpp"
#include "zv_core/settings/settings.hpp"
#include "zv_core/settings/settings_leaf.hpp"
#include "zv_core/text/env.hpp"

namespace tray_icon {

namespace fs = std::filesystem;

namespace {

constexpr char SHOW[] = "show\n";
// A peer that connects and says nothing must not hold the listener up.
constexpr int READ_WAIT_MS = 1000;

std::optional<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(addr.sun_path)) return std::nullopt;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

// Reads what one peer sends, up to a newline, within a short wait.
std::string read_request(int fd) {
    std::string got;
    char buf[16];
    while (got.size() < sizeof(SHOW)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, READ_WAIT_MS) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n <= 0) break;
        got.append(buf, std::size_t(n));
        if (got.find('\n') != std::string::npos) break;
    }
    return got;
}

}  // namespace

fs::path instance_dir() {
    // Whatever cannot be made shows later, when the lock or the socket
    // cannot be opened there.
    if (auto runtime = zv_core::platform::env_text("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
        const fs::path dir(*runtime);
        // The session's folder: made for the user alone if it is missing,
        // and otherwise not ours to change.
        [[maybe_unused]] const auto ec = zv_core::platform::create_private_dirs(dir);
        return dir;
    }
    [[maybe_unused]] const auto ec = zv_core::make_settings_dir();
    return zv_core::settings_path().parent_path();
}

fs::path wake_socket_path() {
    return instance_dir() / (std::string(zv_core::APP_KEY) + ".sock");
}

struct WakeListener::State {
    std::function<void()> on_show;
    fs::path path;
    int listen_fd = -1;
    int stop_pipe[2] = {-1, -1};

    void run() {
        for (;;) {
            pollfd p[2] = {{listen_fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (p[1].revents) return;
            if (!(p[0].revents & POLLIN)) continue;
            const int peer = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            const bool show = read_request(peer) == SHOW;
            ::close(peer);
            if (show) on_show();
        }
    }

    ~State() {
        for (int fd : {listen_fd, stop_pipe[0], stop_pipe[1]})
            if (fd >= 0) ::close(fd);
    }
};

WakeListener::WakeListener(std::function<void()> on_show) : st_(std::make_shared<State>()) {
    st_->on_show = std::move(on_show);
    st_->path = wake_socket_path();
    const auto addr = socket_address(st_->path);
    if (!addr) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // A file left by a killed copy would refuse the bind.
    ::unlink(st_->path.c_str());
    // Only this user may wake the program.
    const mode_t old_mask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) == 0;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 4) != 0 || ::pipe2(st_->stop_pipe, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    st_->listen_fd = fd;
    try {
        thread_ = std::thread([st = st_] { st->run(); });
    } catch (const std::system_error&) {
        ::close(st_->listen_fd);
        st_->listen_fd = -1;
    }
}

WakeListener::~WakeListener() {
    if (!listening()) return;
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = ::write(st_->stop_pipe[1], &stop, 1);
    thread_.join();
    ::unlink(st_->path.c_str());
}

bool WakeListener::listening() const {
    return st_->listen_fd >= 0;
}

bool wake_existing() {
    const auto addr = socket_address(wake_socket_path());
    if (!addr) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket file without a listener (a killed copy's) refuses at once.
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(*addr)) == 0 &&
                ::send(fd, SHOW, sizeof(SHOW) - 1, MSG_NOSIGNAL) == ssize_t(sizeof(SHOW) - 1);
    ::close(fd);
    return sent;
}

}  // namespace tray_icon
