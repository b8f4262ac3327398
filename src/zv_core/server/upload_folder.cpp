#include "zv_core/server/upload_folder.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::detail {

namespace {

// The cleaned names of the path's components; no value when one is
// refused, so that a refused path makes no folder at all.
std::optional<std::vector<std::string>> folder_names(std::string_view path) {
    std::vector<std::string> names;
    if (path.empty()) return names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        const std::string_view raw = path.substr(start, end - start);
        start = end + 1;
        // clean_name would turn a hidden name into a visible one: a folder
        // the phone's user could not see is refused rather than renamed.
        // By its name alone here; what is already there is looked at as
        // the folders are walked.
        std::string cleaned = clean_name(raw);
        if (raw == "." || raw == ".." || cleaned.empty() || hidden(fs::path(), raw)) return std::nullopt;
        names.push_back(std::move(cleaned));
    }
    return names;
}

bool is_folder(const fs::path& path) {
    const auto info = platform::stat_follow(path);
    return info && info->kind == platform::FileInfo::Kind::directory;
}

}  // namespace

UploadFolder make_upload_folder(const fs::path& pool, std::string_view base, std::string_view path) {
    std::string rel(base);
    auto folder = resolve_visible(pool, rel);
    const auto names = folder_names(path);
    if (!folder || !names || !is_folder(*folder)) return {};
    for (const std::string& name : *names) {
        const fs::path next = *folder / utf8_path(name);
        std::error_code ec;
        fs::create_directory(next, ec);
        if (!is_folder(next)) {
            if (ec && ec != std::errc::file_exists) return {UploadFolder::Outcome::failed, {}, {}, ec};
            return {UploadFolder::Outcome::taken, {}, name, {}};
        }
        // A folder that was there may be a link, or hidden by the system:
        // the next one is made only where phones may reach.
        rel += "/" + name;
        folder = resolve_visible(pool, rel);
        if (!folder) return {};
    }
    return {UploadFolder::Outcome::ready, *folder, {}, {}};
}

}  // namespace zv_core::detail
