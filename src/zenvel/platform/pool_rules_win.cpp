// Pool folders on Windows: backslashes, and names compared without regard
// to letter case as the file system does. Refused: a whole drive, the
// system and personal folders themselves, and anything under the Windows
// folder.
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zenvel/platform/pool_rules.hpp"
#include "zv_core/text/env.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

namespace {

namespace fs = std::filesystem;

// Lower case, no trailing backslash: a drive root reduces to "c:".
std::string compare_form(const std::string& path) {
    std::string p = zv_core::lower_text(normal_path(path));
    while (!p.empty() && p.back() == '\\') p.pop_back();
    return p;
}

}  // namespace

std::string normal_path(const std::string& path) {
    const fs::path given = zv_core::utf8_path(path);
    std::error_code ec;
    fs::path p = fs::absolute(given, ec);
    if (ec) p = given;
    std::string out = zv_core::path_utf8(p.lexically_normal().make_preferred());
    // "C:\" keeps its backslash; any other folder loses a trailing one.
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    return out;
}

bool same_folder(const std::string& a, const std::string& b) {
    return compare_form(a) == compare_form(b);
}

std::string bad_pool(const std::string& path) {
    const std::string shown = normal_path(path);
    const std::string p = compare_form(path);
    if (p.size() <= 2) return "不能把整顆磁碟（" + shown + "）當分享池，手機會看到整顆硬碟。請選一個資料夾。";

    for (const char* variable :
         {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramData", "USERPROFILE", "APPDATA", "LOCALAPPDATA"})
        if (const auto folder = zv_core::platform::env_text(variable); folder && p == compare_form(*folder))
            return "「" + shown + "」是系統或個人設定資料夾，不能整個分享給手機。請另外建一個資料夾。";

    const std::string windows = compare_form(zv_core::platform::env_text("SystemRoot").value_or("C:\\Windows"));
    if (p.starts_with(windows + "\\")) return "Windows 系統資料夾底下不能當分享池。";
    return {};
}

}  // namespace zenvel
