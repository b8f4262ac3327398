// POSIX names are bytes: UTF-8 text passes through unchanged either way.
#include "zv_core/text/text.hpp"

namespace zv_core {

std::string native_utf8(NativeText name) {
    return std::string(name);
}

std::filesystem::path utf8_path(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::optional<std::string> exact_utf8(NativeText name) {
    if (!utf8_valid(name)) return std::nullopt;
    return std::string(name);
}

}  // namespace zv_core
