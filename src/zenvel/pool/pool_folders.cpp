/*
 * Compares, creates and describes pool folders. The overlap test climbs from each folder towards
 * its root and asks same_folder at each step, so this system's own name rules decide. Creation and
 * summary look at the disk afresh on each call.
 */
#include "zenvel/pool/pool_folders.hpp"

#include <filesystem>
#include <system_error>

#include "zenvel/platform/os_error.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

namespace fs = std::filesystem;

namespace {

// Whether `outer` is `inner` or one of the folders above it.
bool holds(const std::string& outer, const std::string& inner) {
    // A root is its own parent, which ends the climb. For outer /a and inner /a/b, the second step
    // matches.
    for (fs::path p = zv_core::utf8_path(inner);; p = p.parent_path()) {
        if (same_folder(zv_core::path_utf8(p), outer)) return true;
        if (p == p.parent_path()) return false;
    }
}

}  // namespace

bool overlapping_folders(const std::string& a, const std::string& b) {
    return holds(a, b) || holds(b, a);
}

std::optional<std::string> ensure_pool(const std::string& pool) {
    const fs::path p = zv_core::utf8_path(pool);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return std::nullopt;
    fs::create_directories(p, ec);
    if (!ec && fs::is_directory(p, ec)) return std::nullopt;
    // No call failed, yet the path is still not a directory; without this, os_error_text would
    // word a success code.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return os_error_text(ec);
}

SummaryView pool_summary_view(const std::string& pool) {
    const fs::path p = zv_core::utf8_path(pool);
    std::error_code ec;
    if (!fs::is_directory(p, ec)) return {"⚠ 這個資料夾不存在（被刪掉或隨身碟拔掉了？）", "ERR"};
    const auto [count, bytes] = zv_core::pool_summary(p);
    return {"目前 " + std::to_string(count) + " 個檔案，共 " + zv_core::fmt_size(static_cast<double>(bytes)) +
                "（只算第一層）",
            "TEXT_DIM"};
}

}  // namespace zenvel
