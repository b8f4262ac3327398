#include "zip_readers.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "zv_core/firewall/process.hpp"
#include "zv_core/text/text.hpp"

namespace zv_test {

using nlohmann::json;

namespace {

// Against a hang only: a reader of a 4 GiB archive on a busy machine takes
// a minute or more.
constexpr auto kReaderLimit = std::chrono::minutes(10);
constexpr int kReceiveWindow = 256 * 1024;

std::string output_of(const zv_core::platform::ProcessRun& run) {
    return run.error + run.out + run.err;
}

void parse_head(const std::string& text, Response& r) {
    r.raw_head = text;
    r.status = std::stoi(text.substr(9, 3));
    std::size_t at = text.find("\r\n");
    while (at != std::string::npos && at + 2 < text.size()) {
        const std::size_t end = text.find("\r\n", at + 2);
        const std::string line = text.substr(at + 2, end - at - 2);
        if (const auto colon = line.find(": "); colon != std::string::npos)
            r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        at = end;
    }
}

int connect_to(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveWindow, sizeof kReceiveWindow);
    const timeval patience{60, 0};  // against a hang only
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect");
    }
    return fd;
}

}  // namespace

std::uint64_t Saved::length() const {
    return std::stoull(head.header("Content-Length").value_or("0"));
}

Saved save_answer(int port, const std::string& request, const fs::path& file,
                  const std::function<void(const Saved&)>& on_body) {
    const int fd = connect_to(port);
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }

    Saved saved;
    std::string head;
    bool in_body = false;
    std::ofstream out(file, std::ios::binary);
    const auto keep = [&](const char* data, std::size_t n) {
        if (std::all_of(data, data + n, [](char c) { return c == 0; }))
            out.seekp(static_cast<std::streamoff>(n), std::ios::cur);
        else
            out.write(data, static_cast<std::streamsize>(n));
        saved.received += n;
    };
    std::vector<char> block(65536);
    for (;;) {
        const ssize_t n = ::recv(fd, block.data(), block.size(), 0);
        if (n <= 0) break;
        if (in_body) {
            keep(block.data(), static_cast<std::size_t>(n));
        } else {
            head.append(block.data(), static_cast<std::size_t>(n));
            const auto end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            in_body = true;
            parse_head(head.substr(0, end + 2), saved.head);
            keep(head.data() + end + 4, head.size() - end - 4);
        }
        if (on_body) on_body(saved);
    }
    ::close(fd);
    out.close();
    fs::resize_file(file, saved.received);  // zeros at the very end were skipped, not written
    return saved;
}

json read_back(const fs::path& archive, const std::optional<fs::path>& folder) {
    using zv_core::platform::run_process;
    const auto unzip = run_process(ZV_UNZIP, {"-tq", archive.string()}, kReaderLimit);
    EXPECT_EQ(unzip.exit_code, 0) << output_of(unzip);
    const auto seven = run_process(ZV_7ZIP, {"t", archive.string()}, kReaderLimit);
    EXPECT_EQ(seven.exit_code, 0) << output_of(seven);
    EXPECT_NE(seven.out.find("Everything is Ok"), std::string::npos) << output_of(seven);
    EXPECT_EQ(zv_core::ascii_lower(seven.out + seven.err).find("warning"), std::string::npos) << output_of(seven);

    std::vector<std::string> args{ZV_ZIP_CHECK, archive.string()};
    if (folder) args.push_back(folder->string());
    const auto python = run_process(ZV_PYTHON3, args, kReaderLimit);
    EXPECT_EQ(python.exit_code, 0) << output_of(python);
    const json report = json::parse(python.out, nullptr, false);
    if (report.is_discarded() || !report.is_object()) {
        ADD_FAILURE() << "no report from Python: " << output_of(python);
        return json::object();
    }
    EXPECT_TRUE(report["testzip"].is_null()) << "a bad CRC in " << report["testzip"];
    return report;
}

std::vector<std::string> names_of(const json& report) {
    std::vector<std::string> names;
    for (const auto& e : report.value("entries", json::array())) names.push_back(e["name"]);
    std::sort(names.begin(), names.end());
    return names;
}

void expect_all_same(const json& report) {
    for (const auto& e : report.value("entries", json::array())) {
        EXPECT_EQ(e.value("same", false), true) << e["name"];
        EXPECT_EQ(e["utf8"], true) << e["name"];
        EXPECT_EQ(e["method"], 0) << e["name"];
    }
}

void make_sparse(const fs::path& path, std::uint64_t size,
                 const std::vector<std::pair<std::uint64_t, std::string>>& marks) {
    fs::create_directories(path.parent_path());
    { std::ofstream create(path, std::ios::binary); }
    fs::resize_file(path, size);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& [at, text] : marks) {
        out.seekp(static_cast<std::streamoff>(at));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

}  // namespace zv_test
