// The XDG cache home: files the program can make again, which the user may
// delete at any time and backups leave out.
#include "zv_core/thumbs/cache_dir.hpp"

#include "zv_core/text/env.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::thumbs {

std::filesystem::path cache_dir() {
    // The base directory rules say a relative XDG_CACHE_HOME is invalid and
    // must be ignored.
    if (const auto cache = platform::env_text("XDG_CACHE_HOME"); cache && utf8_path(*cache).is_absolute())
        return utf8_path(*cache) / "zenvel" / "thumbnails";
    if (const auto home = platform::env_text("HOME"); home && utf8_path(*home).is_absolute())
        return utf8_path(*home) / ".cache" / "zenvel" / "thumbnails";
    return {};
}

}  // namespace zv_core::thumbs
