// POSIX names are bytes: UTF-8 text passes through unchanged either way.
#include "zv_core/text/text.hpp"

namespace zv_core {

std::string path_utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::filesystem::path utf8_path(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

}  // namespace zv_core
