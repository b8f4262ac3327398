// Windows leaf of the thumbnail folder: the local (not roaming) application
// data, so a roaming profile never carries a cache between machines.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "zv_core/thumbs/cache_dir.hpp"

namespace zv_core::thumbs {

std::filesystem::path cache_dir() {
    PWSTR known = nullptr;
    std::filesystem::path out;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)))
        out = std::filesystem::path(known) / L"Zenvel" / L"Thumbnails";
    ::CoTaskMemFree(known);
    return out;
}

}  // namespace zv_core::thumbs
