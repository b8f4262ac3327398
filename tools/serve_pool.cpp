// Test fixture: one DropServer over a folder, driven through stdin and
// reporting through stdout, one compact JSON object per line. Used by the
// browser tests, the benchmarks and by hand (`make run`).
//
//   serve_pool [--pool DIR] [--token T] [--port P] [--host H] [--allow-delete]
//              [--thumb-cache DIR]
//
// Thumbnails are kept in the user's cache folder unless --thumb-cache names
// another one (tests give one of their own).
//
// Commands: stop, start, token T, pool DIR, allow_delete 0|1, quit.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "zv_core/server/drop_server.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/server/token.hpp"
#include "zv_core/thumbs/cache_dir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

std::mutex out_mutex;

void emit(const ordered_json& line) {
    const std::string text = line.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    std::lock_guard guard(out_mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Options {
    fs::path pool;
    std::string token;
    int port = zv_core::DEFAULT_PORT;
    std::string host = "127.0.0.1";
    bool allow_delete = false;
    fs::path thumb_cache = zv_core::thumbs::cache_dir();
};

bool parse_args(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--allow-delete") {
            options.allow_delete = true;
        } else if (arg == "--pool" && has_value) {
            options.pool = zv_core::utf8_path(argv[++i]);
        } else if (arg == "--token" && has_value) {
            options.token = argv[++i];
        } else if (arg == "--port" && has_value) {
            options.port = std::stoi(argv[++i]);
        } else if (arg == "--host" && has_value) {
            options.host = argv[++i];
        } else if (arg == "--thumb-cache" && has_value) {
            options.thumb_cache = zv_core::utf8_path(argv[++i]);
        } else {
            std::cerr << "usage: serve_pool [--pool DIR] [--token T] [--port P] [--host H] [--allow-delete]"
                         " [--thumb-cache DIR]\n";
            return false;
        }
    }
    if (options.pool.empty()) options.pool = zv_core::default_pool();
    if (options.token.empty()) options.token = zv_core::new_token();
    return true;
}

ordered_json start(zv_core::DropServer& server, const Options& options) {
    const auto result = server.start(options.host, options.port);
    if (!result.ok()) return {{"error", result.error}};
    return {{"port", result.port}};
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_args(argc, argv, options)) return 2;
    std::error_code ec;
    fs::create_directories(options.pool, ec);

    zv_core::DropServer server(options.pool, options.token, options.allow_delete,
                               [](const zv_core::ServerEvent& event) {
                                   ordered_json line{{"event", zv_core::event_kind(event)}};
                                   line.update(zv_core::event_fields(event));
                                   emit(line);
                               },
                               {}, options.thumb_cache);
    const auto first = start(server, options);
    if (first.contains("error")) {
        emit(first);
        return 1;
    }
    const int port = first["port"];
    emit({{"port", port},
          {"token", options.token},
          {"url", "http://" + options.host + ":" + std::to_string(port) + "/?k=" + options.token}});

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string arg = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (command == "quit") break;
        if (command == "stop") {
            emit({{"stopped", server.stop()}});
        } else if (command == "start") {
            if (server.running()) {
                emit({{"error", "already running"}});
            } else {
                options.port = server.port();
                emit(start(server, options));
            }
        } else if (command == "token") {
            server.set_token(arg);
            emit({{"token", arg}});
        } else if (command == "pool") {
            server.set_pool(zv_core::utf8_path(arg));
            emit({{"pool", arg}});
        } else if (command == "allow_delete") {
            server.set_allow_delete(arg == "1");
            emit({{"allow_delete", arg == "1"}});
        } else if (!command.empty()) {
            emit({{"error", "unknown command: " + command}});
        }
    }
    server.stop();
    return 0;
}
