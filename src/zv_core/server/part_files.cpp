#include "zv_core/server/part_files.hpp"

#include <mutex>
#include <set>

#include "zv_core/crypto/crypto.hpp"
#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/server/token.hpp"

namespace zv_core::detail {

namespace {

constexpr std::size_t kPartStemLength = 40;  // characters of the cleaned name in a part file's name
constexpr std::size_t kKeptTagLength = 16;   // hexadecimal digits naming a resumable upload's part file
constexpr int kRenameTries = 1000;

struct LiveParts {
    std::mutex mutex;
    std::set<fs::path> paths;
};

// Never destroyed: a share's kept uploads let go of their part files when
// its last connection thread ends, which may be while the process exits.
LiveParts& live_parts() {
    static auto* parts = new LiveParts;
    return *parts;
}

bool is_live(const fs::path& path) {
    LiveParts& live = live_parts();
    std::lock_guard guard(live.mutex);
    return live.paths.count(path) > 0;
}

std::string part_stem(const std::string& cleaned) {
    const std::u32string cps = utf8_decode(cleaned);
    return utf8_encode(std::u32string_view(cps).substr(0, kPartStemLength));
}

// Whether a part file's name ends in the tag of a resumable upload rather
// than the shorter random one of a plain upload.
bool is_kept_part(std::string_view name) {
    name.remove_suffix(PART.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 != kKeptTagLength) return false;
    return name.substr(dot + 1).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::int64_t unix_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string new_part_name(const std::string& cleaned) {
    return part_stem(cleaned) + "." + random_hex(4) + std::string(PART);
}

std::string kept_part_name(const std::string& cleaned, const std::string& token, const std::string& id) {
    // The line break cannot occur in a pass code, so no two pairs give the
    // same text.
    const auto digest = platform::sha256(token + "\n" + id);
    const std::string tag = hex_text(std::string_view(reinterpret_cast<const char*>(digest.data()), kKeptTagLength / 2));
    return part_stem(cleaned) + "." + tag + std::string(PART);
}

std::error_code rename_into_place(std::mutex& lock, const fs::path& folder, const std::string& name,
                                  const fs::path& part, fs::path& final_path) {
    std::lock_guard guard(lock);
    for (int attempt = 0; attempt < kRenameTries; ++attempt) {
        final_path = unique_path(folder, name);
        const std::error_code ec = platform::rename_noreplace(part, final_path);
        // Taken meanwhile by another program: try the next free name.
        if (ec != std::errc::file_exists) return ec;
    }
    return std::make_error_code(std::errc::file_exists);
}

LivePart::LivePart(fs::path path) : path_(std::move(path)) {
    LiveParts& live = live_parts();
    std::lock_guard guard(live.mutex);
    live.paths.insert(path_);
}

LivePart::~LivePart() {
    LiveParts& live = live_parts();
    std::lock_guard guard(live.mutex);
    live.paths.erase(path_);
}

void remove_stale_parts(const fs::path& folder, std::chrono::seconds age, std::chrono::seconds kept_age) {
    const std::int64_t now = unix_now();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        const std::string name = ascii_lower(path_utf8(entry.filename()));
        if (!name.ends_with(PART)) continue;
        const std::int64_t cutoff = now - (is_kept_part(name) ? kept_age : age).count();
        const auto info = platform::stat_follow(entry);
        if (!info || info->kind != platform::FileInfo::Kind::regular || info->mtime > cutoff || is_live(entry))
            continue;
        std::error_code ignored;
        fs::remove(entry, ignored);
    }
}

}  // namespace zv_core::detail
