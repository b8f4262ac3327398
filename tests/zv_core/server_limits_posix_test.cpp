// Out of descriptors: the accept loop must wait instead of spinning, keep
// serving what it has, and answer again once descriptors free up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "share_fixture.hpp"

namespace {

using namespace zv_test;

double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A plain socket: the test's own client must not need descriptors beyond
// the one it connects with.
int connect_plain(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

std::string read_head(int s, std::chrono::milliseconds timeout) {
    std::string got;
    char buf[4096];
    pollfd entry{s, POLLIN, 0};
    while (got.find("\r\n\r\n") == std::string::npos &&
           ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0) {
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

struct LowDescriptorLimit {
    LowDescriptorLimit() {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        low.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~LowDescriptorLimit() {
        for (int fd : filler) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    // Takes every free descriptor but `keep`.
    void fill(std::size_t keep) {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
        for (std::size_t i = 0; i < keep && !filler.empty(); ++i) free_one();
    }
    void free_one() {
        ::close(filler.back());
        filler.pop_back();
    }
    rlimit saved{};
    std::vector<int> filler;
};

TEST(DescriptorExhaustion, AcceptLoopWaitsAndRecovers) {
    ShareFixture share;
    write_file(share.pool / "a.txt", "hello");
    // Nothing may close a descriptor behind the test's back once they are
    // all taken (a handler closing its file after the answer went out), and
    // no thread may end meanwhile (a sanitizer's runtime needs descriptors
    // for that): so requests that open no file, on kept-alive connections.
    RawClient kept(share.port);
    kept.send(request_text("GET", "/favicon.ico", share.with_cookie()));
    ASSERT_EQ(kept.read().status, 404);

    LowDescriptorLimit limit;
    limit.fill(1);
    const int waiting = connect_plain(share.port);  // takes the last one
    ASSERT_GE(waiting, 0);
    const std::string ask = request_text("GET", "/favicon.ico", share.with_cookie());
    ASSERT_EQ(::send(waiting, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));

    const double cpu_before = cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpu_seconds() - cpu_before, 0.25) << "the accept loop spins while no descriptor is free";

    // Enough for the connection, its file and what a sanitizer's runtime
    // takes for a new thread.
    for (int i = 0; i < 64; ++i) limit.free_one();
    const std::string answer = read_head(waiting, std::chrono::milliseconds(5000));
    ::close(waiting);
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
    EXPECT_EQ(request(share.port, "GET", "/f/a.txt", share.with_cookie()).body, "hello");
    kept.send(request_text("GET", "/f/a.txt", share.with_cookie()));
    EXPECT_EQ(kept.read().body, "hello") << "the connection it had is served throughout";
}

}  // namespace
