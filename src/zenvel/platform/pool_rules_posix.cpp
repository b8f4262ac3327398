// Pool folders on Linux: "/" separators, letter case kept and significant.
// Refused: the root, the personal folders themselves, and the system's own
// trees, whose files no phone should see or fill.
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "zenvel/platform/pool_rules.hpp"
#include "zv_core/text/env.hpp"

namespace zenvel {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 10> kSystemTrees{"/etc", "/usr", "/boot", "/proc", "/sys",
                                                        "/dev", "/bin", "/sbin", "/lib",  "/var"};

// An XDG base folder: the variable when it holds an absolute path, else its
// default under the home folder.
std::optional<std::string> xdg_home(const char* variable, const std::string& home, std::string_view fallback) {
    if (const auto value = zv_core::platform::env_text(variable); value && fs::path(*value).is_absolute())
        return normal_path(*value);
    if (home.empty()) return std::nullopt;
    return normal_path(home + "/" + std::string(fallback));
}

}  // namespace

std::string normal_path(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool same_folder(const std::string& a, const std::string& b) {
    return normal_path(a) == normal_path(b);
}

std::string bad_pool(const std::string& path) {
    const std::string p = normal_path(path);
    if (p == "/") return "不能把整個根目錄（" + p + "）當分享池，手機會看到整顆硬碟。請選一個資料夾。";

    const auto home_var = zv_core::platform::env_text("HOME");
    const std::string home = home_var ? normal_path(*home_var) : std::string();
    std::vector<std::string> personal;
    if (!home.empty()) personal.push_back(home);
    for (const auto& folder : {xdg_home("XDG_CONFIG_HOME", home, ".config"),
                               xdg_home("XDG_DATA_HOME", home, ".local/share"),
                               xdg_home("XDG_CACHE_HOME", home, ".cache")})
        if (folder) personal.push_back(*folder);
    for (const auto& tree : kSystemTrees) personal.emplace_back(tree);
    for (const auto& folder : personal)
        if (p == folder) return "「" + p + "」是系統或個人設定資料夾，不能整個分享給手機。請另外建一個資料夾。";

    for (const auto& tree : kSystemTrees)
        if (p.starts_with(std::string(tree) + "/")) return "系統資料夾底下不能當分享池。";
    return {};
}

}  // namespace zenvel
