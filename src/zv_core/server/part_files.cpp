#include "zv_core/server/part_files.hpp"

#include <mutex>
#include <set>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::detail {

namespace {

std::mutex live_mutex;
std::set<fs::path> live_parts;

bool is_live(const fs::path& path) {
    std::lock_guard guard(live_mutex);
    return live_parts.count(path) > 0;
}

std::int64_t unix_now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LivePart::LivePart(fs::path path) : path_(std::move(path)) {
    std::lock_guard guard(live_mutex);
    live_parts.insert(path_);
}

LivePart::~LivePart() {
    std::lock_guard guard(live_mutex);
    live_parts.erase(path_);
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
