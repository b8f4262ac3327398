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
    // Every failure ends with what the user can still do.
    const std::string by_hand = "，請用檔案管理員自己打開：" + path;
    const auto opener = find_on_path("xdg-open");
    if (!opener) return "找不到 xdg-open（xdg-utils 套件）" + by_hand;
    // xdg-open hands the folder to the file manager and returns; the limit
    // only guards against a desktop that never answers.
    const auto run = zv_core::platform::run_process(*opener, {path}, std::chrono::seconds(20));
    using Outcome = zv_core::platform::ProcessRun::Outcome;
    if (run.outcome == Outcome::not_started) return run.error + by_hand;
    if (run.outcome == Outcome::timed_out) return "桌面沒有回應" + by_hand;
    // xdg-open's own exit codes.
    switch (run.exit_code) {
    case 0:
        return std::nullopt;
    case 2:
        return "資料夾不見了：" + path;
    case 3:
        return "這個桌面沒有開資料夾的程式，請安裝檔案管理員，或自己打開：" + path;
    default:
        return "桌面沒能打開資料夾（xdg-open 結束碼 " + std::to_string(run.exit_code) + "）" + by_hand;
    }
}

}  // namespace zenvel
