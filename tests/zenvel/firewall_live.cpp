// The firewall panel against the real firewall of this machine kind, through
// the calls the window makes: the system operations' query and opening, the
// panel's background jobs and its rows. firewall_live.sh starts it inside a
// network namespace of its own where one firewall runs (firewalld, ufw, or
// none), joined by a veth pair to a second namespace that plays the phone.
// It refuses to run in the machine's own network namespace, whose firewall
// it must never change.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "zenvel/firewall/firewall_panel.hpp"
#include "zenvel/platform/real_ops.hpp"
#include "zenvel/view/fw_view.hpp"
#include "zv_core/firewall/process.hpp"

namespace {

using namespace std::chrono_literals;

// This side of the veth pair, where the phone finds the share.
constexpr char kShareAddress[] = "192.168.51.1";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

ino_t netns_of(const char* proc) {
    struct stat st {};
    return ::stat(proc, &st) == 0 ? st.st_ino : 0;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A share's listening socket on every address, on a port the system picks.
class Listener {
public:
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        socklen_t size = sizeof addr;
        if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&addr), size) == 0 && ::listen(fd_.get(), 8) == 0 &&
            ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&addr), &size) == 0)
            port_ = ntohs(addr.sin_port);
    }
    int port() const { return port_; }

private:
    Fd fd_;
    int port_ = 0;
};

// Whether a phone in the other namespace gets a TCP connection to `port`
// within `limit`. A firewall that drops the handshake lets the limit pass.
bool phone_connects(int port, std::chrono::milliseconds limit) {
    bool connected = false;
    // A thread of its own: a thread's network namespace is its own to change.
    std::thread phone([&] {
        const Fd ns(::open(env("ZV_FW_PHONE").c_str(), O_RDONLY | O_CLOEXEC));
        if (ns.get() < 0 || ::setns(ns.get(), CLONE_NEWNET) != 0) return;
        const Fd sock(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, kShareAddress, &addr.sin_addr);
        if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) return;
        pollfd wait{sock.get(), POLLOUT, 0};
        if (::poll(&wait, 1, static_cast<int>(limit.count())) != 1) return;
        int error = 0;
        socklen_t size = sizeof error;
        connected = ::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    });
    phone.join();
    return connected;
}

// What the firewall itself says, to check the panel against.
std::string firewall_says(const char* program, const std::vector<std::string>& args) {
    const auto run = zv_core::platform::run_process(program, args, 30s);
    return run.out + run.err;
}

// Whether a line of `text` holds exactly these words.
bool has_line(const std::string& text, const std::vector<std::string>& wanted) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
        if (words == wanted) return true;
    }
    return false;
}

// The window's firewall panel over the real system operations, with its
// background jobs run at once and their answers handled as the window's
// queue would.
class Panel {
public:
    zenvel::FwView query(int port) {
        panel_.query();
        handle();
        return rows(port);
    }
    zenvel::FwSetMsg open(int port) {
        EXPECT_TRUE(panel_.open(port, false, panel_.ports_for(port, false, {port})));
        handle();
        return changed_;
    }
    const zv_core::FwStatus& status() const { return *panel_.status(); }

private:
    zenvel::FwView rows(int port) const {
        const auto& status = panel_.status();
        return zenvel::make_fw_view({panel_.busy(), status ? &*status : nullptr, false, port, "", false});
    }
    void handle() {
        for (auto& answer : answers_) {
            if (auto* msg = std::get_if<zenvel::FwMsg>(&answer)) panel_.answered(msg->status);
            if (auto* msg = std::get_if<zenvel::FwSetMsg>(&answer)) {
                changed_ = *msg;
                panel_.changed();
            }
        }
        answers_.clear();
    }

    std::vector<zenvel::FwAnswer> answers_;
    zenvel::FirewallPanel panel_{std::make_shared<zenvel::RealOps>(),
                                 [this](std::function<zenvel::FwAnswer()> job) { answers_.push_back(job()); }};
    zenvel::FwSetMsg changed_;
};

class FirewallLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(netns_of("/proc/self/ns/net"), netns_of("/proc/1/ns/net"))
            << "runs only inside the network namespace firewall_live.sh makes";
        ASSERT_FALSE(kind.empty() || env("ZV_FW_PHONE").empty()) << "runs only through firewall_live.sh";
        ASSERT_NE(share.port(), 0);
    }

    const std::string kind = env("ZV_FW_LIVE");
    const Listener share;
    Panel panel;
};

TEST_F(FirewallLive, WithNoFirewallTheRowSaysSoAndHidesTheButton) {
    if (kind != "none") GTEST_SKIP() << "a firewall runs here";
    const std::string port = std::to_string(share.port());
    const zenvel::FwView rows = panel.query(share.port());
    EXPECT_EQ(panel.status().kind, zv_core::FwKind::none) << panel.status().error;
    EXPECT_EQ(rows.label, "✔ 沒有防火牆擋住連接埠" + port + "（firewalld、ufw 都沒開）");
    EXPECT_TRUE(rows.button_hidden);
    EXPECT_FALSE(rows.button_enabled);
    EXPECT_TRUE(phone_connects(share.port(), 10s)) << "nothing should stand between the phone and the share";
}

TEST_F(FirewallLive, TheButtonOpensThePortAndTheRowSaysSoOnlyThen) {
    if (kind == "none") GTEST_SKIP() << "no firewall runs here";
    const std::string port = std::to_string(share.port());
    const zenvel::FwView before = panel.query(share.port());
    ASSERT_EQ(zv_core::fw_name(panel.status().kind), kind) << panel.status().error;
    EXPECT_EQ(panel.status().elevation, zv_core::Elevation::none) << "root changes the firewall without a prompt";
    EXPECT_EQ(before.label, kind + " 還沒開放 連接埠" + port + "。手機打不開網頁時，按右邊開放");
    EXPECT_TRUE(before.button_enabled);
    EXPECT_FALSE(before.button_hidden);
    EXPECT_FALSE(phone_connects(share.port(), 2s)) << "the firewall should keep the phone out before the opening";

    const zenvel::FwSetMsg opened = panel.open(share.port());
    EXPECT_TRUE(opened.ok) << opened.message;
    EXPECT_EQ(opened.message, "已在 " + kind + " 開放 TCP " + port);

    const zenvel::FwView after = panel.query(share.port());
    EXPECT_EQ(after.label, "✔ 已開放 連接埠" + port + "（" + kind + "，不限網段）");
    EXPECT_FALSE(after.button_enabled);
    EXPECT_TRUE(phone_connects(share.port(), 10s)) << "the opening should let the phone in";

    if (kind == "ufw") {
        const std::string rules = firewall_says("/usr/sbin/ufw", {"status"});
        EXPECT_TRUE(has_line(rules, {port + "/tcp", "ALLOW", "Anywhere"})) << rules;
    } else {
        EXPECT_EQ(firewall_says("/usr/bin/firewall-cmd", {"--query-port=" + port + "/tcp"}), "yes\n");
        EXPECT_EQ(firewall_says("/usr/bin/firewall-cmd", {"--permanent", "--query-port=" + port + "/tcp"}), "yes\n")
            << "the opening must outlive a restart of firewalld";
    }
}

}  // namespace
