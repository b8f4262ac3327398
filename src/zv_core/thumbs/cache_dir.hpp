#pragma once
// Where thumbnails are kept between runs: the user's own cache folder,
// never a share's pool. A leaf: one file per system implements it.

#include <filesystem>

namespace zv_core::thumbs {

// $XDG_CACHE_HOME/zenvel/thumbnails (~/.cache/... when unset) on Linux,
// %LOCALAPPDATA%\Zenvel\Thumbnails on Windows. Not created here; empty when
// the system names no such folder.
std::filesystem::path cache_dir();

}  // namespace zv_core::thumbs
