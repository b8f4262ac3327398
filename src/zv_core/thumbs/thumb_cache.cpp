#include "zv_core/thumbs/thumb_cache.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "zv_core/crypto/crypto.hpp"

namespace zv_core::thumbs {

namespace {

constexpr std::string_view kEntrySuffix = ".thumb";
constexpr std::string_view kTempSuffix = ".tmp";
// Longer than any first line an entry has.
constexpr std::streamsize kHeaderMost = 128;

std::string hex(const unsigned char* bytes, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// An entry's first line: the version of the file it was made from, and
// whether a picture follows.
std::string header_line(const ThumbKey& key, bool picture) {
    char line[kHeaderMost];
    std::snprintf(line, sizeof line, "zvthumb1 %llu %lld %llu %s\n", static_cast<unsigned long long>(key.stamp.size),
                  static_cast<long long>(key.stamp.mtime_ns), static_cast<unsigned long long>(key.stamp.id),
                  picture ? "jpeg" : "none");
    return line;
}

bool ends_with(const fs::path& path, std::string_view suffix) {
    const auto& name = path.native();
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()));
}

bool ours(const fs::path& path) {
    return ends_with(path, kEntrySuffix) || ends_with(path, kTempSuffix);
}

}  // namespace

ThumbCache::ThumbCache(fs::path folder, std::uint64_t limit) : folder_(std::move(folder)), limit_(limit) {}

fs::path ThumbCache::entry_path(const ThumbKey& key) const {
    // The path's own bytes, whatever the system's encoding of names.
    const auto& native = key.file.native();
    const std::string_view bytes(reinterpret_cast<const char*>(native.data()),
                                 native.size() * sizeof(fs::path::value_type));
    const auto digest = platform::sha256(bytes);
    // Half the digest is ample to tell apart the files of one machine.
    const std::string name = hex(digest.data(), digest.size() / 2) + "-" + std::to_string(key.long_side);
    return folder_ / (name + std::string(kEntrySuffix));
}

std::optional<Picture> ThumbCache::find(const ThumbKey& key) {
    if (folder_.empty()) return std::nullopt;
    const fs::path path = entry_path(key);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    char line[kHeaderMost] = {};
    in.getline(line, kHeaderMost);
    const std::string header = std::string(line) + "\n";
    std::optional<Picture> found;
    if (in && header == header_line(key, false)) {
        found.emplace();
    } else if (in && header == header_line(key, true)) {
        std::string jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.bad() && !jpeg.empty()) found.emplace(std::move(jpeg));
    }
    in.close();
    std::error_code ignored;
    if (!found) {
        // Made from another version of the file, or damaged.
        fs::remove(path, ignored);
        return std::nullopt;
    }
    // Entries in use are the last to go when the cache is trimmed.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ignored);
    return found;
}

void ThumbCache::keep(const ThumbKey& key, const Picture& picture) {
    if (folder_.empty()) return;
    std::error_code ec;
    // Pictures of private photos: for this user's eyes only.
    if (fs::create_directories(folder_, ec)) fs::permissions(folder_, fs::perms::owner_all, ec);
    if (ec) return;

    const fs::path path = entry_path(key);
    unsigned char random[8];
    platform::random_bytes(random, sizeof random);
    fs::path temp = path;
    temp += "." + hex(random, sizeof random) + std::string(kTempSuffix);
    const std::string header = header_line(key, picture.has_value());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        if (picture) out.write(picture->data(), static_cast<std::streamsize>(picture->size()));
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return;
        }
    }
    // Written and used entries are aged by one clock: the file system's own
    // stamps of new files come from a coarser one.
    fs::last_write_time(temp, fs::file_time_type::clock::now(), ec);
    const std::uint64_t written = header.size() + (picture ? picture->size() : 0);
    const std::uintmax_t replaced = fs::file_size(path, ec);
    const std::uint64_t freed = ec ? 0 : replaced;
    // The entry appears whole, in place of the old one, or not at all.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return;
    }

    std::lock_guard guard(mutex_);
    if (used_) *used_ = std::max(*used_ + written, freed) - freed;
    if (!used_ || *used_ > limit_) trim_locked();
}

void ThumbCache::trim_locked() {
    struct Entry {
        fs::file_time_type used;
        std::uint64_t size;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!ours(it->path()) || !it->is_regular_file(entry_ec)) continue;
        const std::uintmax_t size = it->file_size(entry_ec);
        const auto used = it->last_write_time(entry_ec);
        if (entry_ec) continue;
        entries.push_back({used, size, it->path()});
        total += size;
    }
    if (total > limit_) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
        const std::uint64_t goal = limit_ / 4 * 3;
        for (const Entry& entry : entries) {
            if (total <= goal) break;
            if (fs::remove(entry.path, ec)) total -= entry.size;
        }
    }
    used_ = total;
}

}  // namespace zv_core::thumbs
