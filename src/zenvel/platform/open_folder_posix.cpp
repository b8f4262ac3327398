// The desktop's own opener for the folder, started without a shell so no
// character of the path is ever interpreted.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "zenvel/platform/open_folder.hpp"
#include "zv_core/firewall/process.hpp"

namespace zenvel {

namespace {

namespace fs = std::filesystem;

// The process runner never searches PATH itself.
std::optional<fs::path> find_on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        const fs::path candidate = fs::path(dir) / program;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> open_in_file_manager(const std::string& path) {
    const auto opener = find_on_path("xdg-open");
    if (!opener) return "找不到 xdg-open";
    // xdg-open hands the folder to the file manager and returns; the limit
    // only guards against a desktop that never answers.
    const auto run = zv_core::platform::run_process(*opener, {path}, std::chrono::seconds(20));
    using Outcome = zv_core::platform::ProcessRun::Outcome;
    if (run.outcome == Outcome::not_started) return run.error;
    if (run.outcome == Outcome::timed_out) return "xdg-open 沒有回應";
    if (run.exit_code != 0) return "xdg-open 結束碼 " + std::to_string(run.exit_code);
    return std::nullopt;
}

}  // namespace zenvel
