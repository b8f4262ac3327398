#include "zv_core/server/part_files.hpp"

#include <mutex>
#include <set>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/server/token.hpp"

namespace zv_core::detail {

namespace {

constexpr std::size_t kPartStemLength = 40;  // characters of the cleaned name in a part file's name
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

std::int64_t unix_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string new_part_name(const std::string& cleaned) {
    const std::u32string cps = utf8_decode(cleaned);
    return utf8_encode(std::u32string_view(cps).substr(0, kPartStemLength)) + "." + random_hex(4) +
           std::string(PART);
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

void remove_stale_parts(const fs::path& folder, std::chrono::seconds age) {
    const std::int64_t cutoff = unix_now() - age.count();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        if (!ascii_lower(path_utf8(entry.filename())).ends_with(PART)) continue;
        const auto info = platform::stat_follow(entry);
        if (!info || info->kind != platform::FileInfo::Kind::regular || info->mtime > cutoff || is_live(entry))
            continue;
        std::error_code ignored;
        fs::remove(entry, ignored);
    }
}

}  // namespace zv_core::detail
